#!/usr/bin/env bash
# The three ways to end: the Exit button, File > Exit, and the close box.
source "$(dirname "$0")/lib.sh" "$@"

start_editor
focus "$editor"
type_text '440'
menu=$(menu_bar_height "$editor" 4950)
click_twips "$editor" 2865 4320 1230 375 "$menu" # Exit
expect_editor_ended "Exit"

start_editor
focus "$editor"
keys alt+f x
expect_editor_ended "File > Exit"

start_editor
focus "$editor"
keys alt+f a # the Archive Wizard, which the close box discards with the editor
wait_window '^TONBRIX Archive Wizard' > /dev/null
close_box "$editor"
expect_editor_ended "the close box"
echo "Exit, File > Exit and the close box end the editor"
