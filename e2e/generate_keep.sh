#!/usr/bin/env bash
# Generate's kinds by Ctrl+1 to Ctrl+8, a value kept through them by Edit > Keep When
# Randomising, its lock mark in the field, and Play on Change turned on by its menu item and
# remembered into the next run: every generated sound plays at once. All by real keys.
source "$(dirname "$0")/lib.sh" "$@"

export TONBRIX_RANDOM_SEED=11
# The places of Starting Frequency, in twips, and of the lock mark at its right end, in pixels.
field_left=2400 field_top=600 field_width=855 field_height=375

# The pixels at the right end of Starting Frequency that are darker than mid grey.
dark_pixels_in_lock_place() {
    local x=$(((field_left + field_width) / 15 - 22)) y=$((field_top / 15 + menu + 3))
    import -window "$editor" -crop "20x19+$x+$y" -depth 8 txt:- |
        sed -n 's/.*#\([0-9A-F]\{2\}\)[0-9A-F]\{4\}.*/\1/p' |
        while read -r red; do [ $((16#$red)) -lt 128 ] && echo dark; done | wc -l
}

# Field NUMBER of the line the synthesizer was given.
played_field() { awk -v n="$1" '{ print $n }' snd.tmp; }

# Waits for the synthesizer's play file and gives its line; it is removed first by the caller.
expect_played() {
    wait_for_file snd.tmp
    # Written whole through a rename: once there, it is complete.
    [ "$(played_field 9)" = 300 ] || fail "$1 changed the kept 300 Hz: $(cat snd.tmp)"
}

start_editor
focus "$editor"
menu=$(menu_bar_height "$editor" 4950)
# The keyboard starts in Starting Frequency.
type_text 300
[ "$(dark_pixels_in_lock_place)" -eq 0 ] || fail "a lock mark shows before anything is kept"
keys alt+e k f # Edit > Keep When Randomising > Starting Frequency
sleep 0.3
[ "$(dark_pixels_in_lock_place)" -gt 0 ] || fail "no lock mark shows in the kept field"

# Play on Change is off at first: Generate plays nothing.
rm -f snd.tmp
keys ctrl+1
sleep 0.5
[ ! -e snd.tmp ] || fail "Generate Coin played with Play on Change off"

keys alt+e h # Edit > Play on Change
for kind in 1 3 8; do
    rm -f snd.tmp
    keys "ctrl+$kind"
    expect_played "Ctrl+$kind"
    case $kind in
    1) notes=$(played_field 1)
       [ "$notes" -ge 2 ] && [ "$notes" -le 3 ] || fail "a coin of $notes notes: $(cat snd.tmp)" ;;
    3) [ "$(played_field 5)" = 1 ] || fail "a jump that does not ascend: $(cat snd.tmp)" ;;
    8) [ "$(played_field 4)" = 1 ] || fail "an alarm that is no wave: $(cat snd.tmp)" ;;
    esac
done
# Undo is a finished change too, and it plays the coin back.
rm -f snd.tmp
keys ctrl+z
expect_played "Undo"

keys ctrl+q
expect_editor_ended "Ctrl+Q"

# The next run remembers Play on Change: Random plays at once.
start_editor
focus "$editor"
rm -f snd.tmp
keys ctrl+r
wait_for_file snd.tmp
keys ctrl+q
expect_editor_ended "Ctrl+Q"
