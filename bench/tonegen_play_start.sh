#!/usr/bin/env bash
# The time from starting tonegen to its stream at a PulseAudio server, against paplay starting
# the same sound as a WAV file; run by hand. A private server of our own with a sink that
# discards what it plays; each round starts one of each, in turn (which goes first alternates),
# and times it from its start to the server's news of a new stream (pactl subscribe), which is
# the same wait for both. Needs pulseaudio and pulseaudio-utils (scripts/setup test).
# usage: bench/tonegen_play_start.sh [ROUNDS [TONEGEN]]   ROUNDS default 40; TONEGEN another
#        build's synthesizer, to compare. Target: tonegen / paplay <= 1.0
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-40}
build="$root/build-bench-tonegen"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tonegen >/dev/null
tonegen=$(realpath "${2:-$build/tonbrix/tonegen}")

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime HOME=$work
mkdir -m 700 "$XDG_RUNTIME_DIR"
pulseaudio --daemonize=no -n --load=module-null-sink --load=module-native-protocol-unix \
  --exit-idle-time=-1 --use-pid-file=no >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break
  sleep 0.05
done
cd "$work"
echo "1 2000 0 0 1 0 0 0 440 1" >tone.tnf # 2 s of 440 Hz
"$tonegen" --out tone.wav tone.tnf

python3 - "$rounds" "$tonegen" <<'PY'
import statistics, subprocess, sys, time
rounds, tonegen = int(sys.argv[1]), sys.argv[2]
events = subprocess.Popen(["pactl", "subscribe"], stdout=subprocess.PIPE, text=True, bufsize=1)
time.sleep(0.3)

def until_stream(command):
    start = time.perf_counter()
    player = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for line in events.stdout:
        if "'new' on sink-input" in line:
            break
    taken = (time.perf_counter() - start) * 1000
    player.kill()
    player.wait()
    time.sleep(0.05)
    return taken

ours, peers, ratios = [], [], []
for round in range(rounds):
    pair = [[tonegen, "tone.tnf"], ["paplay", "tone.wav"]]
    if round % 2:
        peer = until_stream(pair[1]); mine = until_stream(pair[0])
    else:
        mine = until_stream(pair[0]); peer = until_stream(pair[1])
    ours.append(mine); peers.append(peer); ratios.append(mine / peer)
events.kill()
ratios.sort()
q = lambda a, f: sorted(a)[int((len(a) - 1) * f)]
print("tonegen to its stream: median %.2f ms (quartiles %.2f-%.2f)" % (statistics.median(ours), q(ours, .25), q(ours, .75)))
print("paplay to its stream:  median %.2f ms (quartiles %.2f-%.2f)" % (statistics.median(peers), q(peers, .25), q(peers, .75)))
print("tonegen / paplay: %.2f (quartiles %.2f-%.2f over %d rounds) target at most 1.0" % (statistics.median(ratios), q(ratios, .25), q(ratios, .75), rounds))
PY
