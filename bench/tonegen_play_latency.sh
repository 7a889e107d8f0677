#!/usr/bin/env bash
# The time from a click on Play in the editor to the first sample reaching the audio device,
# against the same time when tonegen is started directly from the editor's folder; run by hand.
# The real editor runs under Xvfb and is clicked with xdotool, as in e2e/; SDL's disk driver is
# the audio device, and a preloaded library of ours (first_sample_stamp.c) notes when the first
# buffer with sound in it is written there. Each round measures one of each; the click's time
# starts before xdotool does, so it includes xdotool's start-up, which is timed on its own too
# (xdotool asking for the pointer's place); the click less that time is printed as well.
# usage: bench/tonegen_play_latency.sh [ROUNDS [TONEGEN]]   ROUNDS default 30; TONEGEN another
#        build's synthesizer instead of this one's, to compare. Target: click / direct <= 1.2
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/ratios.sh"
rounds=${1:-30}
other_tonegen=${2:+$(realpath "$2")}
build="$root/build-bench-tonegen"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tonbrix tonegen close_window >/dev/null
stamp_library="$build/first_sample_stamp.so"
cc -O2 -shared -fPIC -Wall -Wextra "$root/bench/first_sample_stamp.c" -o "$stamp_library"

source "$root/e2e/lib.sh" "$build/tonbrix" "$build/e2e/close_window"
[ -z "$other_tonegen" ] || cp "$other_tonegen" "$tool_folder/tonegen"
export FIRST_SAMPLE_STAMP="$work/stamp"
LD_PRELOAD=$stamp_library start_editor
focus "$editor"
# 440 Hz, one note of 100 ms.
type_text '440'
keys Tab
type_text '1'
keys Tab
type_text '1'
keys Tab
type_text '100'
keys Tab
type_text '0'
menu=$(menu_bar_height "$editor" 4950)
# Over the Play button (1305, 4320, 1230 x 375 twips), once: each round is one click.
xdotool mousemove --window "$editor" $(((1305 + 615) / 15)) $(((4320 + 187) / 15 + menu))

wait_until_silent() {
  for _ in $(seq 200); do
    pgrep -f "$tool_folder/tonegen" >/dev/null || return 0
    sleep 0.01
  done
  fail "the synthesizer is still playing"
}
# Milliseconds from $1 (seconds) to the stamp, once it is there.
since() {
  for _ in $(seq 500); do
    [ -s "$FIRST_SAMPLE_STAMP" ] && break
    sleep 0.002
  done
  [ -s "$FIRST_SAMPLE_STAMP" ] || fail "no sample reached the audio device"
  awk -v from="$1" '{ printf "%.3f\n", ($1 - from) * 1000 }' "$FIRST_SAMPLE_STAMP"
}

for ((round = 0; round < rounds; round++)); do
  rm -f "$FIRST_SAMPLE_STAMP"
  start=$EPOCHREALTIME
  xdotool click 1
  clicked=$(since "$start")
  wait_until_silent
  [ -e snd.tmp ] || fail "Play wrote no snd.tmp"

  rm -f "$FIRST_SAMPLE_STAMP"
  start=$EPOCHREALTIME
  LD_PRELOAD=$stamp_library "$tool_folder/tonegen"
  direct=$(since "$start")

  start=$EPOCHREALTIME
  xdotool getmouselocation >/dev/null
  xdotool_ms=$(awk -v from="$start" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.3f", (to - from) * 1000 }')
  echo "$clicked $direct $xdotool_ms"
done | awk "$median_awk"'
  { click[NR] = $1; direct[NR] = $2; r[NR] = $1 / $2; x[NR] = $3; rx[NR] = ($1 - $3) / $2 }
  function quartile(a, n, q) { median(a, n); return a[int((n - 1) * q) + 1] }
  END {
    n = NR
    printf "click on Play to first sample: median %.2f ms (quartiles %.2f-%.2f)\n", median(click, n), quartile(click, n, 0.25), quartile(click, n, 0.75)
    printf "tonegen started directly:      median %.2f ms (quartiles %.2f-%.2f)\n", median(direct, n), quartile(direct, n, 0.25), quartile(direct, n, 0.75)
    printf "xdotool on its own:            median %.2f ms\n", median(x, n)
    printf "click / direct: %.2f (quartiles %.2f-%.2f over %d rounds) target at most 1.2\n", median(r, n), quartile(r, n, 0.25), quartile(r, n, 0.75), n
    printf "click less xdotool on its own / direct: %.2f (quartiles %.2f-%.2f)\n", median(rx, n), quartile(rx, n, 0.25), quartile(rx, n, 0.75)
  }'

keys alt+f x
expect_editor_ended "File > Exit"
