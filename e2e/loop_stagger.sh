#!/usr/bin/env bash
# Sets looping and Stagger through Loop Options and the Stagger dialog, then plays: the play
# file carries the loop type, the iterations and the stagger settings.
source "$(dirname "$0")/lib.sh" "$@"

start_editor
focus "$editor"
type_text '500'; keys Tab
type_text '3'; keys Tab
type_text '3'; keys Tab
type_text '60'; keys Tab
type_text '0'
menu=$(menu_bar_height "$editor" 4950)
click_twips "$editor" 2040 3615 1215 375 "$menu" # Loop Options

loop=$(wait_window '^Loop Options$')
focus "$loop"
loop_menu=$(menu_bar_height "$loop" 3510)
keys alt+o l                                         # Options > Looping On: iterations 1
click_twips "$loop" 1920 360 855 375 "$loop_menu"    # the iterations field
keys ctrl+a BackSpace
type_text '2'
click_option_twips "$loop" 240 1440 495 "$loop_menu" # Stagger opens the Stagger dialog

stagger=$(wait_window '^Stagger$')
focus "$stagger"
keys ctrl+a BackSpace
type_text '2'; keys Tab
type_text '2'
click_twips "$stagger" 1560 1800 975 375             # OK
wait_window_gone '^Stagger$'

focus "$loop"
click_twips "$loop" 240 3000 1215 375 "$loop_menu"   # OK
wait_window_gone '^Loop Options$'

focus "$editor"
click_twips "$editor" 1305 4320 1230 375 "$menu"     # Play
wait_for_file snd.tmp
expect_file_holds snd.tmp "$(sound_line 3 60 0 2 1 2 2 2 500 3)"

keys alt+f x
expect_editor_ended "File > Exit"
