#!/usr/bin/env bash
# The editing keys work in the filtered fields as a real X server sends them (Delete carries
# "\x7f", Ctrl+A "\x01"), a message box gives the keyboard back to the editor when it closes
# (the keys typed after it reach the fields), and a focused button answers Return and Enter.
source "$(dirname "$0")/lib.sh" "$@"

start_editor
focus "$editor"
menu=$(menu_bar_height "$editor" 4950)
click_twips "$editor" 1305 4320 1230 375 "$menu" # Play with no field filled: a message

box=$(wait_window '^tonbrix$')
focus "$box"
# Away from every window: with the keyboard given to none, X would send the keys to the one
# under the pointer.
xdotool mousemove 1200 1000
keys Return
wait_window_gone '^tonbrix$'
# No focus given here: the keyboard is back in the editor, in Starting Frequency.
type_text '4400'; keys BackSpace                  # 440
keys Tab; type_text '123'; keys Home Delete        # 23
keys Tab; type_text '.2'; keys Home; type_text '1' # 1.2
keys Tab; type_text '600'; keys Left Left Delete   # 60
keys Tab; type_text '95'; keys Home End BackSpace  # 9
keys ctrl+a; type_text '0'                         # 0, all of it replaced
keys shift+Tab shift+Tab; keys End; type_text '5'  # back in Variance Factor: 1.25
click_twips "$editor" 1305 4320 1230 375 "$menu" # Play
wait_for_file snd.tmp
expect_file_holds snd.tmp "$(sound_line 23 60 0 0 1 0 0 0 440 1.25)"
# Clicked, Play has the keyboard: Return and the keypad's Enter press it again.
for key in Return KP_Enter; do
    rm snd.tmp
    keys "$key"
    wait_for_file snd.tmp
done

keys alt+f x
expect_editor_ended "File > Exit"
