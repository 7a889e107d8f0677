#!/usr/bin/env bash
# Saves a typed sound through the real file chooser, changes the fields, loads the file back
# with F3 and plays it: the play file holds the saved sound.
source "$(dirname "$0")/lib.sh" "$@"

start_editor
focus "$editor"
type_text '880'; keys Tab
type_text '6'; keys Tab
type_text '0.5'; keys Tab
type_text '30'; keys Tab
type_text '5'
keys alt+f s
choose_file 'Save Sound File' "$work/home/beep.tnf"
saved=$(sound_line 6 30 5 0 1 0 0 0 880 0.5)
expect_file_holds beep.tnf "$saved"

focus "$editor"
menu=$(menu_bar_height "$editor" 4950)
click_twips "$editor" 2400 600 855 375 "$menu" # the starting frequency field
keys ctrl+a BackSpace
type_text '123'
keys F3
choose_file 'Load A Sound File' "$work/home/beep.tnf"
# A loaded machine may still be finishing the load when the chooser has gone, and the editor
# takes no click until it has: Play is clicked again until it plays.
for _ in 1 2 3; do
    focus "$editor"
    click_twips "$editor" 1305 4320 1230 375 "$menu" # Play
    file_appears snd.tmp 3 && break
done
wait_for_file snd.tmp
expect_file_holds snd.tmp "$saved"

keys alt+f x
expect_editor_ended "File > Exit"
