#!/usr/bin/env bash
# Starts the real editor under Xvfb, types into its first field and ends it with File > Exit:
# the program must be gone within two seconds.
set -euo pipefail
tool_folder=$1
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; kill "$editor" 2>/dev/null || true; rm -rf "$work"' EXIT

cp -r "$tool_folder" "$work/tonbrix"
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp > "$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM
# A desktop session provides it; without one Qt says so on the terminal.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

cd "$work"
"$work/tonbrix/tonbrix" 2> "$work/stderr" &
editor=$!
window=$(timeout 10 xdotool search --sync --name '^TONBRIX V1' | head -n 1)
xdotool windowfocus --sync "$window"
xdotool type --delay 20 '440a'
xdotool key --delay 50 alt+f x
for _ in $(seq 20); do
    kill -0 "$editor" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$editor" 2>/dev/null; then
    echo "the editor was still running two seconds after File > Exit" >&2
    exit 1
fi
wait "$editor"
if [ -s "$work/stderr" ]; then
    echo "the editor printed on the terminal:" >&2
    cat "$work/stderr" >&2
    exit 1
fi
echo "File > Exit ended the editor"
