#!/usr/bin/env bash
# Benchmarks tonegen, by hand: builds Release in its own folder, then prints each figure as a
# ratio with its spread (bench/ratios.sh):
#  1. tonegen --out against sox making the same sound, for 60 s, 1 s and 0.1 s of 440 Hz square
#     tone and for 12000 rising notes of 5 ms (sox sweeps the same 60 s over the same range);
#  2. tonegen --out for 60 s against writing the same bytes to the same folder through the same
#     atomic replacement (tonegen_write_peer), and against dd;
#  3. the first 64 KiB of tonegen --out - for 10 minutes of sound against cat of the same WAV,
#     its header alone (head -c 44) against sox's, and the time to its first byte for 60 s and
#     for 10 hours;
#  4. --notes=csv for 120000 notes against awk printing the same CSV;
#  5. the peak memory of tonegen --out for 1 s, 10 minutes, and 10 minutes sweeping the range;
#  6. the Google Benchmark of the render loop.
# sox is given the input rate (-r 44100) and no dither (-D), so it only synthesizes and writes.
# usage: bench/tonegen.sh [TONEGEN]   another build's tonegen instead of this one's, to compare
#        ROUNDS and RUNS in the environment change the rounds' size
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/ratios.sh"
build="$root/build-bench-tonegen"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tonegen tonegen_write_peer synth_render_benchmark >/dev/null
tonegen=$(realpath "${1:-$build/tonbrix/tonegen}")
peer=$build/tonegen/bench/tonegen_write_peer

# Files are written where a user writes them: on the build's disk, not in a memory file system.
work=$(mktemp -d "$build/bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Sound lines: notes, delay, pause, loop type, direction, loops, stagger iterations,
# stagger factor, starting frequency, variance factor.
echo "2 30000 0 0 1 0 0 0 440 1" >tone60.tnf             # 60 s of 440 Hz
echo "1 1000 0 0 1 0 0 0 440 1" >tone1.tnf               # 1 s of 440 Hz
echo "1 100 0 0 1 0 0 0 440 1" >tone01.tnf               # 0.1 s of 440 Hz
echo "32767 1000 100 0 1 0 0 0 440 1" >hours10.tnf      # 10 hours, about the longest WAV
echo "12000 5 0 0 1 0 0 0 20 1.000575811" >notes.tnf     # 12000 notes of 5 ms, 20 Hz-20 kHz
echo "20 30000 0 0 1 0 0 0 440 1" >tone600.tnf           # 10 minutes of 440 Hz
echo "600 1000 0 0 1 0 0 0 20 1.0116" >sweep600.tnf      # 10 minutes, 20 Hz to 20 kHz
echo "30000 1 0 1 1 2 0 0 100 1.0001" >notes120k.tnf     # 120000 notes of 1 ms, up and down
sox=(sox -D -r 44100 -n -b 16 -c 1 sox.wav synth)
"$tonegen" --wav same.wav tone60.tnf
"$tonegen" --wav long.wav tone600.tnf
# The same CSV as --notes=csv gives for notes120k.tnf, computed by awk.
cat >notes.awk <<'AWK'
BEGIN {
  print "start_ms,length_ms,asked_hz,divisor,played_hz,silent"
  for (loop = 0; loop < 2; loop++)
    for (i = 0; i < 60000; i++) {
      f = 100 * 1.0001 ^ (i < 30000 ? i : 59999 - i)
      d = int(1193182 / f + 0.5)
      printf "%d,1,%.15g,%d,%.15g,0\n", at++, f, d, 1193182 / d
    }
}
AWK

echo "== Time, tonegen against its peers (ratio of medians)"
ratio "60 s of 440 Hz square: tonegen --out / sox" 0.12 \
  "$tonegen --out out.wav tone60.tnf" "${sox[*]} 60 square 440"
ratio "1 s of 440 Hz square: tonegen --out / sox" 1.0 \
  "$tonegen --out out.wav tone1.tnf" "${sox[*]} 1 square 440"
ratio "0.1 s of 440 Hz square: tonegen --out / sox" 1.0 \
  "$tonegen --out out.wav tone01.tnf" "${sox[*]} 0.1 square 440"
ratio "12000 notes of 5 ms: tonegen --out / sox sweeping 20:20000" 0.15 \
  "$tonegen --out out.wav notes.tnf" "${sox[*]} 60 square 20:20000"
ratio "60 s of 440 Hz square: tonegen --out / its bytes, same replace" 1.10 \
  "$tonegen --out out.wav tone60.tnf" "$peer same.wav copy.wav"
ratio "60 s of 440 Hz square: tonegen --out / dd of its bytes" 1.5 \
  "$tonegen --out out.wav tone60.tnf" "dd if=same.wav of=copy.wav bs=1M status=none"

ratio "first 64 KiB of 10 minutes: tonegen --out - / cat of its WAV" 1.2 \
  "sh -c '$tonegen --out - tone600.tnf | head -c 65536 >/dev/null'" \
  "sh -c 'cat long.wav | head -c 65536 >/dev/null'"
ratio "header of 10 minutes: tonegen --out - / sox, | head -c 44" 1.0 \
  "sh -c '$tonegen --out - tone600.tnf | head -c 44 >/dev/null'" \
  "sh -c 'sox -D -r 44100 -n -b 16 -c 1 -t wav - synth 600 square 440 | head -c 44 >/dev/null'"
ratio "120000 notes: tonegen --notes=csv / awk printing the same" 0.25 \
  "sh -c '$tonegen --notes=csv notes120k.tnf >/dev/null'" "sh -c 'awk -f notes.awk >/dev/null'"
cmp <("$tonegen" --notes=csv notes120k.tnf) <(awk -f notes.awk) >/dev/null ||
  echo "(awk's CSV differs from tonegen's: the figure above compares unlike work)"

# From the start of tonegen to the first bytes it writes to a pipe, whatever the sound's length
# (FIRST_BYTES: the sound files to try, by default 60 s and 10 hours).
echo
echo "== First bytes of tonegen --out - to a pipe (${rounds} x ${runs} runs)"
python3 - "$tonegen" "$((rounds * runs))" ${FIRST_BYTES:-tone60.tnf hours10.tnf} <<'PY'
import statistics, subprocess, sys, time
tonegen, count, sounds = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
for sound in sounds:
    times = []
    for _ in range(count):
        start = time.perf_counter()
        player = subprocess.Popen([tonegen, "--out", "-", sound], stdout=subprocess.PIPE)
        player.stdout.read(1)
        times.append((time.perf_counter() - start) * 1000)
        player.kill()
        player.wait()
    times.sort()
    print("%-12s first byte after %.2f ms (quartiles %.2f-%.2f) target within 20 ms"
          % (sound, statistics.median(times), times[len(times) // 4], times[3 * len(times) // 4]))
PY

# The largest resident set of five runs, in KiB.
peak_kib() {
  local largest=0 kib
  for _ in 1 2 3 4 5; do
    kib=$(/usr/bin/time -f %M "$tonegen" --out peak.wav "$1" 2>&1 >/dev/null)
    ((kib > largest)) && largest=$kib
  done
  echo "$largest"
}
echo
echo "== Peak memory of tonegen --out (GNU time, largest of five runs)"
short=$(peak_kib tone1.tnf)
long=$(peak_kib tone600.tnf)
sweep=$(peak_kib sweep600.tnf)
echo "1 s of 440 Hz:            $short KiB"
echo "10 minutes of 440 Hz:     $long KiB (difference $((long - short)) KiB, target within 1024)"
echo "10 minutes, 20 Hz-20 kHz: $sweep KiB (difference $((sweep - short)) KiB)"

echo
echo "== Render loop"
"$build/synth/bench/synth_render_benchmark" --benchmark_min_time=0.5
