#!/usr/bin/env bash
# Esc stops the sound Play started, at once, in the editor and in the Archive Wizard; with
# nothing playing it does nothing at all.
source "$(dirname "$0")/lib.sh" "$@"

start_editor
focus "$editor"
menu=$(menu_bar_height "$editor" 4950)
# 30 notes of 100 ms: three seconds.
type_text '440'; keys Tab
type_text '30'; keys Tab
type_text '1'; keys Tab
type_text '100'; keys Tab
type_text '0'

playing() { pgrep -f "$tool_folder/tonegen" > /dev/null; }

# Plays, waits until the synthesizer runs, presses Esc in the window and expects it gone
# within a fifth of a second, long before the sound's end.
play_and_stop() {
    local window=$1
    focus "$editor"
    click_twips "$editor" 1305 4320 1230 375 "$menu" # Play
    for _ in $(seq 100); do playing && break; sleep 0.02; done
    playing || fail "the synthesizer did not start"
    sleep 0.3
    focus "$window"
    keys Escape
    for _ in $(seq 10); do playing || break; sleep 0.02; done
    playing && fail "the synthesizer still plays after Esc"
    return 0
}

play_and_stop "$editor"

played=$(stat -c %s "$work/played.raw")
# Three seconds of 16-bit mono at 44100 Hz would be 264600 bytes.
[ "$played" -lt 200000 ] || fail "the speaker got $played bytes: the whole sound"

keys alt+f a
wizard=$(wait_window '^TONBRIX Archive Wizard$')
xdotool windowmove --sync "$wizard" 700 0           # off the editor's Play button
play_and_stop "$wizard"

# Nothing playing: no message, and both windows stay.
focus "$editor"
keys Escape
sleep 0.3
xdotool search --onlyvisible --name '^tonbrix$' > /dev/null 2>&1 && fail "Esc with nothing playing said something"
xdotool search --onlyvisible --name '^TONBRIX Archive Wizard$' > /dev/null || fail "Esc closed the wizard"

focus "$editor"
keys alt+f x
expect_editor_ended "File > Exit"
