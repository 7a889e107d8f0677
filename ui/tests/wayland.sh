#!/usr/bin/env bash
# Runs a program on a Wayland compositor of its own: weston, headless, in a private
# runtime folder. weston and Qt's Wayland plugin come from scripts/setup.
#   wayland.sh TEST_PROGRAM [ARGUMENT...]
set -euo pipefail
command -v weston > /dev/null || { echo "FAILED: weston is not installed (scripts/setup test)" >&2; exit 1; }
work=$(mktemp -d)
weston_pid=
finish() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2> /dev/null
    rm -rf "$work"
}
trap finish EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=tonbrix-test --idle-time=0 \
    --log="$work/weston.log" > /dev/null 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/tonbrix-test" ] && break
    sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/tonbrix-test" ] || { echo "FAILED: weston did not start: $(cat "$work/weston.log")" >&2; exit 1; }
export WAYLAND_DISPLAY=tonbrix-test QT_QPA_PLATFORM=wayland
unset DISPLAY
"$@"
