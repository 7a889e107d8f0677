#!/usr/bin/env bash
# Exports with options set in the Export Options dialog by keys: the file holds what tonegen
# writes with those options, and the next export offers them again. A long export shows its
# progress dialog, whose Cancel leaves the earlier file as it was; replacing a file is asked
# first, and No keeps it.
source "$(dirname "$0")/lib.sh" "$@"

start_editor
focus "$editor"
type_text '300'; keys Tab
type_text '10'; keys Tab
type_text '1.1'; keys Tab
type_text '50'; keys Tab
type_text '5'

# File > Export Sound…, answered with a name; the options dialog is left to the caller.
export_as() {
    focus "$editor"
    keys alt+f e
    choose_file 'Export Sound' "$1"
    options=$(wait_window '^Export Options$')
    focus "$options"
}

# 8000 Hz, 8 bits (one up from 16) and -12 dBFS, then OK.
export_as "$work/home/low.wav"
keys ctrl+a; type_text '8000'; keys Tab
keys Up; keys Tab
keys ctrl+a; xdotool type --delay 30 -- '-12'; keys Tab
keys space
wait_window_gone '^Export Options$'
wait_for_file low.wav
"$tool_folder/tonegen" --out "$work/reference.wav" --rate 8000 --depth 8 --peak=-12 snd.tmp
for _ in $(seq 50); do cmp -s low.wav "$work/reference.wav" && break; sleep 0.1; done
cmp low.wav "$work/reference.wav" || fail "low.wav is not what tonegen writes with the options"

# Offered again as they were left: OK alone writes the same file.
export_as "$work/home/again.wav"
keys shift+Tab shift+Tab space # OK, back from the sample rate past Cancel
wait_window_gone '^Export Options$'
wait_for_file again.wav
for _ in $(seq 50); do cmp -s again.wav "$work/reference.wav" && break; sleep 0.1; done
cmp again.wav "$work/reference.wav" || fail "the options were not offered again"

# Answers the chooser with the name of a file that is there: the question whether to replace
# it comes over the chooser, with the chooser's title, and is answered with the keys.
answer_replace() {
    local name=$1 chooser question
    shift
    focus "$editor"
    keys alt+f e
    chooser=$(type_file_name 'Export Sound' "$name")
    keys Return
    for _ in $(seq 100); do
        question=$(xdotool search --onlyvisible --name '^Export Sound$' | grep -vx "$chooser" | head -n 1) && break
        sleep 0.05
    done
    [ -n "$question" ] || fail "replacing $name was not asked"
    focus "$question"
    keys "$@"
    sleep 0.3
    echo "$chooser"
}

# No keeps the file and the chooser stays; Esc then cancels.
printf 'MINE' > again.wav
chooser=$(answer_replace "$work/home/again.wav" Escape)
focus "$chooser"
keys Escape
wait_window_gone '^Export Sound$'
[ "$(cat again.wav)" = MINE ] || fail "again.wav was replaced though No was answered"

# Eight hours of notes: the progress dialog comes, and its Cancel stops the export.
sound_line 1000 30000 0 0 1 0 0 0 440 1.01 > "$work/long.tnf"
focus "$editor"
keys F3
choose_file 'Load A Sound File' "$work/long.tnf"
printf 'EARLIER' > long.flac
answer_replace "$work/home/long.flac" alt+y > /dev/null
wait_window_gone '^Export Sound$'
options=$(wait_window '^Export Options$')
focus "$options"
keys shift+Tab shift+Tab space
progress=$(wait_window '^Exporting Sound$')
focus "$progress"
keys space # Cancel, the one button
wait_window_gone '^Exporting Sound$'
sleep 0.3
[ "$(cat long.flac)" = EARLIER ] || fail "Cancel changed long.flac"
[ "$(ls -A)" = "$(printf 'again.wav\nlong.flac\nlow.wav\nsnd.tmp')" ] || fail "the folder holds $(ls -A)"
xdotool search --onlyvisible --name '^tonbrix$' > /dev/null 2>&1 && fail "a message was shown"

focus "$editor"
keys alt+f x
expect_editor_ended "File > Exit"
