#!/usr/bin/env bash
# Benchmarks tonegen, by hand: builds Release in its own folder, then
#  1. tonegen --wav against sox for the same 60 s of 440 Hz square tone (target: ratio <= 0.5);
#  2. the peak memory of tonegen --wav for a 10-minute sound against a 1-second one
#     (target: within 1 MiB), and for a 10-minute sweep of the whole range;
#  3. the Google Benchmark of the render loop.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench-tonegen"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tonegen synth_render_benchmark >/dev/null
tonegen="$build/tonbrix/tonegen"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Sound lines: notes, delay, pause, loop type, direction, loops, stagger iterations,
# stagger factor, starting frequency, variance factor.
echo "2 30000 0 0 1 0 0 0 440 1" >tone60.tnf       # 60 s of 440 Hz
echo "20 30000 0 0 1 0 0 0 440 1" >tone600.tnf     # 10 minutes of 440 Hz
echo "1 1000 0 0 1 0 0 0 440 1" >tone1.tnf         # 1 s of 440 Hz
echo "600 1000 0 0 1 0 0 0 20 1.0116" >sweep600.tnf # 10 minutes, 20 Hz to 20 kHz

mean_of() { awk -F, -v row="$2" 'NR == row + 1 { print $2 }' "$1"; }

echo "== 60 s of square tone: tonegen --wav against sox"
hyperfine -N --warmup 3 --export-csv speed.csv \
  -n "tonegen --wav" "$tonegen --wav tonegen.wav tone60.tnf" \
  -n "sox synth" "sox -n -r 44100 -b 16 -c 1 sox.wav synth 60 square 440"
awk -v t="$(mean_of speed.csv 1)" -v s="$(mean_of speed.csv 2)" \
  'BEGIN { printf "tonegen / sox = %.3f (target at most 0.5)\n", t / s }'

echo
echo "== 10 minutes against 1 second: time"
hyperfine -N --warmup 2 \
  -n "tonegen --wav, 10 min" "$tonegen --wav long.wav tone600.tnf" \
  -n "tonegen --wav, 1 s" "$tonegen --wav short.wav tone1.tnf"

# The largest resident set of five runs, in KiB.
peak_kib() {
  local largest=0 kib
  for _ in 1 2 3 4 5; do
    kib=$(/usr/bin/time -f %M "$tonegen" --wav peak.wav "$1" 2>&1 >/dev/null)
    ((kib > largest)) && largest=$kib
  done
  echo "$largest"
}
echo
echo "== Peak memory (GNU time, largest of five runs)"
short=$(peak_kib tone1.tnf)
long=$(peak_kib tone600.tnf)
sweep=$(peak_kib sweep600.tnf)
echo "1 s of 440 Hz:            $short KiB"
echo "10 minutes of 440 Hz:     $long KiB (difference $((long - short)) KiB, target within 1024)"
echo "10 minutes, 20 Hz-20 kHz: $sweep KiB (difference $((sweep - short)) KiB)"

echo
echo "== Render loop"
"$build/synth/bench/synth_render_benchmark" --benchmark_min_time=0.5
