#!/usr/bin/env bash
# Random Sound with a seed makes the same sound in every run; Copy Sound puts its line on the
# real X clipboard as text and under our type; a line copied by another program pastes in with
# Paste Sound and plays; Undo brings the random sound back. All by their keys.
source "$(dirname "$0")/lib.sh" "$@"

export TONBRIX_RANDOM_SEED=7
menu=

# The sound line the editor's fields and sound make, from Play.
played_line() {
    rm -f snd.tmp
    click_twips "$editor" 1305 4320 1230 375 "$menu" # Play
    wait_for_file snd.tmp
    cat snd.tmp
}

# The clipboard as text, once its owner answers.
clipboard() { timeout 5 xclip -o -selection clipboard "$@"; }

random_lines=()
for run in 1 2; do
    start_editor
    focus "$editor"
    menu=$(menu_bar_height "$editor" 4950)
    keys ctrl+r
    keys ctrl+shift+c
    copied=$(clipboard)
    [ -n "$copied" ] || fail "Copy Sound left nothing on the clipboard"
    [ "$(echo "$copied" | wc -l)" -eq 1 ] || fail "the copied sound is not one line: $copied"
    [ "$(echo "$copied" | wc -w)" -eq 10 ] || fail "the copied line has not ten fields: $copied"
    ours=$(clipboard -t application/x-tonbrix-sound | od -An -c | tr -d ' \n')
    expected=$(printf '%s\r\n' "$copied" | od -An -c | tr -d ' \n')
    [ "$ours" = "$expected" ] || fail "our type holds '$ours', not the line with CR LF"
    line=$(played_line)
    [ "$line" = "$(printf '%s\r\n' "$copied")" ] || fail "Play wrote '$line', Copy '$copied'"
    random_lines+=("$copied")
    if [ $run = 1 ]; then
        keys ctrl+q
        expect_editor_ended "Ctrl+Q"
    fi
done
[ "${random_lines[0]}" = "${random_lines[1]}" ] ||
    fail "seed 7 made '${random_lines[0]}', then '${random_lines[1]}'"

# A line another program copied, as a .tnf file holds it.
printf ' 6 40 10 0 0 0 0 0 880.25 1.25\r\n' | xclip -selection clipboard
focus "$editor"
keys ctrl+shift+v
[ "$(played_line)" = "$(sound_line 6 40 10 0 0 0 0 0 880.25 1.25)" ] ||
    fail "the pasted sound plays as '$(cat -A snd.tmp)'"

keys ctrl+z
[ "$(played_line)" = "$(printf '%s\r\n' "${random_lines[1]}")" ] ||
    fail "Undo after Paste Sound shows '$(cat -A snd.tmp)'"
keys ctrl+shift+z
[ "$(played_line)" = "$(sound_line 6 40 10 0 0 0 0 0 880.25 1.25)" ] ||
    fail "Redo shows '$(cat -A snd.tmp)'"

# Words on the clipboard are refused with one message, and nothing changes.
printf 'a laser sound' | xclip -selection clipboard
focus "$editor"
keys ctrl+shift+v
box=$(wait_window '^tonbrix$')
focus "$box"
keys Return
wait_window_gone '^tonbrix$'
focus "$editor"
[ "$(played_line)" = "$(sound_line 6 40 10 0 0 0 0 0 880.25 1.25)" ] ||
    fail "a refused paste changed the sound to '$(cat -A snd.tmp)'"

keys ctrl+q
expect_editor_ended "Ctrl+Q"
