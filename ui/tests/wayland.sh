#!/usr/bin/env bash
# Runs a program on a Wayland compositor of its own: weston in a window of a private X server
# (Xvfb), which gives it a seat as a user's session has; without one the toolkit's choosers
# fail where a user's would not. In a private runtime folder. weston, Xvfb and Qt's Wayland
# plugin come from scripts/setup.
#   wayland.sh TEST_PROGRAM [ARGUMENT...]
set -euo pipefail
for tool in weston Xvfb; do
    command -v "$tool" > /dev/null || { echo "FAILED: $tool is not installed (scripts/setup test)" >&2; exit 1; }
done
work=$(mktemp -d)
weston_pid=
xvfb_pid=
finish() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    rm -rf "$work"
}
trap finish EXIT
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "FAILED: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=x11-backend.so --width=1024 --height=768 --socket=tonbrix-test --idle-time=0 \
    --no-config --log="$work/weston.log" > /dev/null 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/tonbrix-test" ] && break
    sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/tonbrix-test" ] || { echo "FAILED: weston did not start: $(cat "$work/weston.log")" >&2; exit 1; }
export WAYLAND_DISPLAY=tonbrix-test QT_QPA_PLATFORM=wayland
unset DISPLAY
"$@"
