#!/usr/bin/env bash
# File > Samples lists the sample archive; a click on its first sound and PLAY copy the sound
# into the editor and play it with the editor's loop settings.
source "$(dirname "$0")/lib.sh" "$@"

start_editor
focus "$editor"
keys alt+f m
wizard=$(wait_window '^TONBRIX Archive Wizard$')
focus "$wizard"
menu=$(menu_bar_height "$wizard" 7740)
click_twips "$wizard" 4080 240 1500 240 "$menu"   # the first name in the list
wait_for_file "$tool_folder/tmp/1"
click_twips "$wizard" 2295 7200 975 375 "$menu"   # PLAY

wait_for_file snd.tmp
read -r -a member < <(tr ',' ' ' < "$tool_folder/tmp/1")
read -r -a played < snd.tmp
expected=("${member[@]:0:3}" 0 1 0 0 0 "${member[@]:8:2}")
[ "${played[*]}" = "${expected[*]}" ] ||
    fail "snd.tmp holds '${played[*]}', not the first sample with the editor's loop settings '${expected[*]}'"
for _ in $(seq 100); do
    [ -s "$work/played.raw" ] && break
    sleep 0.05
done
[ -s "$work/played.raw" ] || fail "the synthesizer played nothing"

focus "$editor"
keys alt+f x                                       # closes the wizard first, then ends
expect_editor_ended "File > Exit"
