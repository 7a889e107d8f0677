#!/usr/bin/env bash
# Create Archive from the sound files in arc/, then load the new archive in the wizard.
source "$(dirname "$0")/lib.sh" "$@"
samples="$(dirname "$0")/../assets/samples"
cp "$samples/coin.tnf" "$samples/jump.tnf" "$samples/laser.tnf" "$tool_folder/arc/"

start_editor
focus "$editor"
keys alt+f a
wizard=$(wait_window '^TONBRIX Archive Wizard$')
focus "$wizard"
keys alt+f c
make=$(wait_window '^Archive Make$')
focus "$make"
type_text 'mine'
click_twips "$make" 600 1200 1095 375              # Create
wait_window_gone '^Archive Make$'
wait_for_file "$tool_folder/mine.tna"
for _ in $(seq 100); do
    pgrep -f "$tool_folder/packmk" > /dev/null || break
    sleep 0.05
done

focus "$wizard"
keys alt+f l
choose_file 'Load An Archive' "$tool_folder/mine.tna"
expect_file_holds "$tool_folder/tmp/flist.tmp" "$(printf 'coin\r\njump\r\nlaser\r\ndendofit\r\n')"

focus "$wizard"
keys alt+f x                                       # File > Exit of the wizard
wait_window_gone '^TONBRIX Archive Wizard$'
focus "$editor"
keys alt+f x
expect_editor_ended "File > Exit"
