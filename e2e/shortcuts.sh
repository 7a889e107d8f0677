#!/usr/bin/env bash
# The standard keys beside F3 open what their menu items open, in the editor and the Archive
# Wizard: Load and Save their choosers, Export its chooser, F1 the help, Ctrl+Q the end.
source "$(dirname "$0")/lib.sh" "$@"

# Presses the keys in the window and cancels the chooser titled so that they open.
opens_chooser() {
    local window=$1 key=$2 title=$3 chooser
    focus "$window"
    keys "$key"
    chooser=$(wait_window "^$title\$")
    focus "$chooser"
    keys Escape
    wait_window_gone "^$title\$"
}

start_editor
opens_chooser "$editor" F3 'Load A Sound File'
opens_chooser "$editor" ctrl+o 'Load A Sound File'

# Export tests the fields before its chooser, as Save does: a whole sound first.
focus "$editor"
type_text '440'; keys Tab; type_text '3'; keys Tab; type_text '1.5'; keys Tab
type_text '50'; keys Tab; type_text '5'
opens_chooser "$editor" ctrl+e 'Export Sound'

# Ctrl+S saves through its chooser.
focus "$editor"
keys ctrl+s
choose_file 'Save Sound File' "$work/home/keys.tnf"
expect_file_holds keys.tnf "$(sound_line 3 50 5 0 1 0 0 0 440 1.5)"

focus "$editor"
keys F1
box=$(wait_window '^tonbrix$')                    # "One moment to load help file please."
focus "$box"
keys Return
help=$(wait_window '^TONBRIX HELP$')
close_box "$help"
wait_window_gone '^TONBRIX HELP$'

focus "$editor"
keys alt+f a
wizard=$(wait_window '^TONBRIX Archive Wizard$')
opens_chooser "$wizard" ctrl+o 'Load An Archive'
focus "$wizard"
keys ctrl+n
make=$(wait_window '^Archive Make$')
click_twips "$make" 1920 1200 1215 375             # Cancel
wait_window_gone '^Archive Make$'
focus "$wizard"
keys ctrl+w                                         # File > Exit of the wizard
wait_window_gone '^TONBRIX Archive Wizard$'

focus "$editor"
keys ctrl+q
expect_editor_ended "Ctrl+Q"
