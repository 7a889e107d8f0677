#!/usr/bin/env bash
# Types a sound key by key, refused keys among them, and presses Play: snd.tmp holds the line
# byte for byte and the real synthesizer plays exactly the samples it renders for it.
source "$(dirname "$0")/lib.sh" "$@"

start_editor
focus "$editor"
type_text '4a4-0 '   # Starting Frequency: the letter, the minus and the blank never arrive
keys Tab
type_text '5.x'      # Number of Notes takes digits only
keys Tab
type_text '1.5'
keys Tab
type_text '40'
keys Tab
type_text '1y0'
menu=$(menu_bar_height "$editor" 4950)
click_twips "$editor" 1305 4320 1230 375 "$menu" # Play

wait_for_file snd.tmp
expected=$(printf '%-14s' 5 40 10 ' 0 ' ' 1 ' ' 0 ' ' 0 ' ' 0 ' 440; printf '1.5\r\n')
[ "$(cat snd.tmp)" = "$expected" ] || fail "snd.tmp holds '$(cat -A snd.tmp)'"

for _ in $(seq 100); do
    pgrep -f "$tool_folder/tonegen" > /dev/null || break
    sleep 0.05
done
pgrep -f "$tool_folder/tonegen" > /dev/null && fail "the synthesizer is still playing"
[ -s "$work/played.raw" ] || fail "the synthesizer played nothing"
"$tool_folder/tonegen" --wav "$work/rendered.wav" snd.tmp
"$(dirname "$0")/same_samples.py" "$work/played.raw" "$work/rendered.wav"

keys alt+f x
expect_editor_ended "File > Exit"
