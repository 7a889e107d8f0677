#!/usr/bin/env bash
# The installed programs, run from an extracted package by a user with a home of its own and
# no write access to the tree: the command line, the window's class against the menu entry's,
# File > Samples and Play through SDL's disk driver, Create Archive from the user's arc/ into
# the user's data folder, the editor started on that archive, and Play heard through a
# PulseAudio server of the user's own, as SDL finds it on a desktop; the editor on a Wayland
# compositor; and the examples built against the synthesis library with pkg-config and with
# CMake, their samples the same as tonegen's.
#   installed-test.sh EXTRACTED_USR FOLDER_WITH_THREE_SOUNDS_AND_EXAMPLES PACKAGE_VERSION
usr=$1
sounds=$2
version=$3
source "$(dirname "$0")/lib.sh" "$usr/bin" /bin/true
# The editor runs from the extracted tree itself, not from lib.sh's copy.
tool_folder="$usr/bin"
export HOME="$work/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
data="$HOME/.local/share/tonbrix"
exchange="$XDG_RUNTIME_DIR/tonbrix/tmp"
touch "$work/start"

[ "$(env -u DISPLAY "$usr/bin/tonbrix" --version)" = "tonbrix (TONBRIX) $version" ] ||
    fail "tonbrix --version without a display does not say tonbrix (TONBRIX) $version"
"$usr/bin/tonegen" --help | grep -q '^[Uu]sage: tonegen' || fail "tonegen --help from bin/"

start_editor
# A dock matches the window to its launcher by the class half of WM_CLASS.
startup_class=$(sed -n 's/^StartupWMClass=//p' "$usr/share/applications/org.tonbrix.tonbrix.desktop")
window_class=$(xprop -id "$editor" WM_CLASS)
[ -n "$startup_class" ] && [[ $window_class == *", \"$startup_class\"" ]] ||
    fail "the menu entry's StartupWMClass '$startup_class' is not the window's $window_class"
for folder in "$data" "$data/arc" "$XDG_RUNTIME_DIR/tonbrix" "$exchange"; do
    [ "$(stat -c %a "$folder")" = 700 ] || fail "$folder is not the user's alone"
done

focus "$editor"
keys alt+f m                                       # File > Samples
wizard=$(wait_window '^TONBRIX Archive Wizard$')
focus "$wizard"
menu=$(menu_bar_height "$wizard" 7740)
click_twips "$wizard" 4080 240 1500 240 "$menu"   # the first name in the list
wait_for_file "$exchange/1"
expect_file_holds "$exchange/flist.tmp" \
    "$({ "$usr/bin/packls" "$usr/share/tonbrix/samples.tna"; echo dendofit; } | sed 's/$/\r/')"
click_twips "$wizard" 2295 7200 975 375 "$menu"   # PLAY
wait_for_file "$exchange/snd.tmp"
for _ in $(seq 100); do
    [ -s "$work/played.raw" ] && break
    sleep 0.05
done
[ -s "$work/played.raw" ] || fail "the synthesizer played nothing"

cp "$sounds"/*.tnf "$data/arc/"
keys alt+f c                                       # Create Archive
make=$(wait_window '^Archive Make$')
focus "$make"
type_text 'mine'
click_twips "$make" 600 1200 1095 375              # Create
wait_window_gone '^Archive Make$'
wait_for_file "$data/mine.tna"
for _ in $(seq 100); do
    pgrep -u "$(id -u)" -x packmk > /dev/null || break
    sleep 0.05
done
[ "$("$usr/bin/packls" "$data/mine.tna" | tr '\n' ' ')" = 'coin jump laser ' ] ||
    fail "mine.tna does not hold the sounds of arc/"

focus "$editor"
keys alt+f x
expect_editor_ended "File > Exit"

# tonbrix FILE.tna: the editor opens the Archive Wizard on it.
start_editor "$data/mine.tna"
wait_window '^TONBRIX Archive Wizard$' > /dev/null
expect_file_holds "$exchange/flist.tmp" "$(printf 'coin\r\njump\r\nlaser\r\ndendofit\r\n')"
focus "$editor"
keys alt+f x
expect_editor_ended "File > Exit"
[ ! -e "$HOME/snd.tmp" ] || fail "snd.tmp was left in the home folder"

# Programs of the user's built against the synthesis library, in C and C++, by pkg-config and
# by CMake's find_package; each writes the samples tonegen writes.
library_folder=$(dirname "$(find "$usr/lib" -name libtonbrix-synth.so)")
export PKG_CONFIG_PATH="$library_folder/pkgconfig"
examples="$work/examples"
mkdir "$examples"
cc -std=c99 -Wall -Werror "$sounds/examples/render_sound.c" -o "$examples/c_by_pkg_config" \
    $(pkg-config --cflags --libs tonbrix-synth) || fail "the C example does not build with pkg-config"
c++ -std=c++17 -Wall -Werror "$sounds/examples/render_sound.cpp" -o "$examples/cpp_by_pkg_config" \
    $(pkg-config --cflags --libs tonbrix-synth) || fail "the C++ example does not build with pkg-config"
cmake -S "$sounds/examples" -B "$examples/cmake" -DCMAKE_PREFIX_PATH="$usr" > "$examples/cmake.log" &&
    cmake --build "$examples/cmake" >> "$examples/cmake.log" ||
    fail "the examples do not build with CMake: $(cat "$examples/cmake.log")"
"$usr/bin/tonegen" --out "$examples/tonegen.wav" "$sounds/laser.tnf"
for program in c_by_pkg_config cpp_by_pkg_config cmake/render_sound cmake/render_sound_c; do
    LD_LIBRARY_PATH="$library_folder" "$examples/$program" "$sounds/laser.tnf" "$examples/out.wav" > /dev/null ||
        fail "$program failed"
    cmp "$examples/out.wav" "$examples/tonegen.wav" || fail "$program's samples are not tonegen's"
done

# The editor on a Wayland compositor alone, no X server named: it starts, finds Qt's Wayland
# plugin (which the package recommends) and says nothing.
"$(dirname "$0")/wayland.sh" bash -c \
    '"$0" 2> "$1" & editor=$!; sleep 2; kill -0 $editor || exit 1; kill $editor; wait $editor; true' \
    "$usr/bin/tonbrix" "$work/wayland.stderr" ||
    fail "the editor ended on Wayland: $(cat "$work/wayland.stderr")"
[ ! -s "$work/wayland.stderr" ] || fail "the editor on Wayland printed: $(cat "$work/wayland.stderr")"

changed=$(find "$usr" -newer "$work/start")
[ -z "$changed" ] || fail "the installed tree changed: $changed"

# Play as a desktop user hears it: SDL picks the audio driver itself, and finds the sound
# server in the session's runtime folder. This server's null sink plays into a recording.
export PULSE_RUNTIME_PATH="$work/pulse"
mkdir -m 700 "$PULSE_RUNTIME_PATH"
# A client without a server must fail here, never start a server of its own.
printf 'autospawn = no\n' > "$work/pulse-client.conf"
export PULSE_CLIENTCONFIG="$work/pulse-client.conf"
# The monitor records what the sink plays; a rewind, as a new stream starts, would lose its start.
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --realtime=no --high-priority=no --log-target="file:$work/pulse.log" \
    -L module-native-protocol-unix -L 'module-null-sink sink_name=heard rate=44100 channels=1 norewinds=1' &
pulse_pid=$! recorder_pid=
trap 'kill $pulse_pid $recorder_pid 2> /dev/null || true; finish' EXIT
for _ in $(seq 100); do
    pactl info > /dev/null 2>&1 && break
    sleep 0.05
done
pactl info > /dev/null 2>&1 || fail "the PulseAudio server did not start: $(cat "$work/pulse.log")"
parec -d heard.monitor --format=s16le --rate=44100 --channels=1 --latency-msec=20 > "$work/heard.raw" &
recorder_pid=$!
for _ in $(seq 100); do
    [ -n "$(pactl list short source-outputs)" ] && break
    sleep 0.05
done
[ -n "$(pactl list short source-outputs)" ] || fail "parec does not record"

unset SDL_AUDIODRIVER SDL_DISKAUDIOFILE
# The synthesizer asks for a buffer of 23 ms, which other builds on a busy test machine starve
# now and then: a few milliseconds of silence inside a note. The server's clients take 100 ms.
export PULSE_LATENCY_MSEC=100
start_editor
focus "$editor"
type_text '440'; keys Tab
type_text '3'; keys Tab
type_text '2'; keys Tab
type_text '200'; keys Tab
type_text '100'
menu=$(menu_bar_height "$editor" 4950)
click_twips "$editor" 1305 4320 1230 375 "$menu"   # Play
expect_file_holds "$exchange/snd.tmp" "$(sound_line 3 200 100 0 1 0 0 0 440 2)"
for _ in $(seq 100); do
    pgrep -u "$(id -u)" -x tonegen > /dev/null && break
    sleep 0.05
done
for _ in $(seq 100); do
    pgrep -u "$(id -u)" -x tonegen > /dev/null || break
    sleep 0.05
done
pgrep -u "$(id -u)" -x tonegen > /dev/null && fail "the synthesizer still plays after five seconds"
sleep 0.2 # the sound server's latency
kill -INT "$recorder_pid"
wait "$recorder_pid" || true
"$(dirname "$0")/heard_notes.py" "$work/heard.raw" 200 100 440 880 1760 ||
    fail "Play through PulseAudio"
focus "$editor"
keys alt+f x
expect_editor_ended "File > Exit"
kill "$pulse_pid"
wait "$pulse_pid" || fail "the PulseAudio server: $(cat "$work/pulse.log")"
