#!/usr/bin/env bash
# A screen reader's view of the windows: the real editor under Xvfb with the accessibility
# bridge on, read through AT-SPI (accessible.py) on a private D-Bus session of its own.
source "$(dirname "$0")/lib.sh" "$@"

python=/usr/bin/python3 # Debian's, which has python3-pyatspi
"$python" -c 'import pyatspi' 2>/dev/null ||
    fail "python3-pyatspi is missing (scripts/setup test installs it)"
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || fail "at-spi2-core is missing (scripts/setup test installs it)"
command -v dbus-daemon > /dev/null || fail "dbus-daemon is missing (scripts/setup test installs dbus)"

# The session bus starts the accessibility bus and its registry when first asked for them.
dbus-daemon --session --nofork --print-address=3 3> "$work/bus" > /dev/null 2> "$work/bus.stderr" &
bus_pid=$!
trap 'kill "$bus_pid" 2>/dev/null; finish' EXIT
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.05; done
[ -s "$work/bus" ] || fail "the D-Bus session did not start: $(cat "$work/bus.stderr")"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
# Up before the editor starts, so that it registers at once.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    > /dev/null || fail "the accessibility bus does not start"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start_editor
"$python" "$(dirname "$0")/accessible.py" || fail "the accessible tree is not as it should be"
focus "$editor"
keys alt+f x
expect_editor_ended "File > Exit"
