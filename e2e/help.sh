#!/usr/bin/env bash
# Help from the editor: the message, the help window on its cover, a topic's page, the title
# bringing the cover back, and the close box.
source "$(dirname "$0")/lib.sh" "$@"

# A point of the page area where the cover shows black and a page leaves the area white.
probe_x=3000 probe_y=7450

start_editor
focus "$editor"
keys alt+h h
message=$(wait_window '^tonbrix$')
focus "$message"
keys Return                                          # OK on "One moment to load help file please."
help=$(wait_window '^TONBRIX HELP$')
wait_pixel_twips "$help" $probe_x $probe_y "#000000" "the help window opens without its cover"

click_twips "$help" 510 4530 975 210                 # the Delay topic
wait_pixel_twips "$help" $probe_x $probe_y "#FFFFFF" "the Delay topic shows no page"

click_twips "$help" 600 225 3240 540                 # the title TONBRIX HELP
wait_pixel_twips "$help" $probe_x $probe_y "#000000" "the title does not bring the cover back"

close_box "$help"
wait_window_gone '^TONBRIX HELP$'
focus "$editor"
keys alt+f x
expect_editor_ended "File > Exit"
