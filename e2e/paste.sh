#!/usr/bin/env bash
# Pasting with the middle button under a real X server: the X selection goes into a field
# only when the field's filter accepts all of it.
source "$(dirname "$0")/lib.sh" "$@"

start_editor
focus "$editor"
menu=$(menu_bar_height "$editor" 4950)
type_text '440'; keys Tab
type_text '3'; keys Tab
type_text '2'; keys Tab
type_text '50'; keys Tab
type_text '1'

# Selects a text in the file chooser's name field, which takes any, and cancels the chooser.
select_text() {
    local chooser
    keys F3
    chooser=$(wait_window '^Load A Sound File$')
    focus "$chooser"
    keys ctrl+a
    type_text "$1"
    keys shift+Home
    keys Escape
    wait_window_gone '^Load A Sound File$'
    focus "$editor"
}
# A middle click at a point in twips of the editor's area.
middle_click_twips() {
    xdotool mousemove --window "$editor" $(($1 / 15)) $(($2 / 15 + menu)) click 2
    sleep 0.2
}

select_text 'ab-9 x'
middle_click_twips 2950 1500   # inside Number of Notes: refused whole
select_text '77'
middle_click_twips 2950 3300   # inside Pause: taken
click_twips "$editor" 1305 4320 1230 375 "$menu" # Play
wait_for_file snd.tmp
expect_file_holds snd.tmp "$(sound_line 3 50 177 0 1 0 0 0 440 2)"

keys alt+f x
expect_editor_ended "File > Exit"
