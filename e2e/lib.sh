# Drives the real editor under Xvfb with real keys and clicks. Sourced by each path's script:
#   source lib.sh TOOL_FOLDER CLOSE_WINDOW_PROGRAM
# Each path runs in a temporary folder of its own with a copy of the tool folder.
set -euo pipefail

tool_folder_source=$1
close_window_program=$2
work=$(mktemp -d)
tool_folder="$work/tonbrix"
editor_pid=
xvfb_pid=

finish() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

cp -r "$tool_folder_source" "$tool_folder"
mkdir -p "$work/home"
cd "$work/home"

Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp > "$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM
# A desktop session provides it; without one Qt says so on the terminal.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The remembered chooser folders go here, not into the home folder.
export XDG_CONFIG_HOME="$work/config"
# No sound card here: the synthesizer plays into a file through SDL's disk driver.
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$work/played.raw"

# Starts the editor, with the arguments given to it.
start_editor() {
    "$tool_folder/tonbrix" "$@" 2> "$work/editor.stderr" &
    editor_pid=$!
    editor=$(wait_window '^TONBRIX V1')
}

# The id of the first window whose title matches, once it is shown.
wait_window() {
    local id
    id=$(timeout 10 xdotool search --sync --onlyvisible --name "$1" | head -n 1) ||
        fail "no window titled $1"
    echo "$id"
}

# As long as wait_window waits: a loaded machine may take seconds to close a window.
wait_window_gone() {
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name "$1" > /dev/null 2>&1 || return 0
        sleep 0.05
    done
    fail "the window titled $1 is still open"
}

# Xvfb has no window manager: a new window gets the keyboard only when given it.
focus() { xdotool windowfocus --sync "$1"; }

type_text() { xdotool type --delay 30 "$1"; }
keys() { xdotool key --delay 60 "$@"; }

# Clicks at a control's place given in twips inside the window's area below its menu bar.
# menu_bar_height is measured once per window kind by the caller (0 for windows without menus).
click_twips() {
    local window=$1 left=$2 top=$3 width=$4 height=$5 menu=${6:-0}
    local x=$(((left + width / 2) / 15)) y=$(((top + height / 2) / 15 + menu))
    xdotool mousemove --window "$window" "$x" "$y" click 1
    sleep 0.1
}

# The height of a window's menu bar: its height less the area's, both in pixels.
menu_bar_height() {
    local window=$1 area_twips=$2 height
    height=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
    echo $((height - area_twips / 15))
}

close_box() { "$close_window_program" "$1"; }

# Whether the file appears within the seconds given.
file_appears() {
    for _ in $(seq $(($2 * 20))); do
        [ -e "$1" ] && return 0
        sleep 0.05
    done
    return 1
}

# As long as wait_window waits.
wait_for_file() { file_appears "$1" 10 || fail "no file $1"; }

# The editor ends within two seconds and has printed nothing.
expect_editor_ended() {
    for _ in $(seq 40); do
        kill -0 "$editor_pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$editor_pid" 2>/dev/null && fail "the editor still runs two seconds after $1"
    wait "$editor_pid" || true
    editor_pid=
    if [ -s "$work/editor.stderr" ]; then
        cat "$work/editor.stderr" >&2
        fail "the editor printed on the terminal"
    fi
}

# Clicks an option button on its circle, at its left end, as a person does.
click_option_twips() {
    local window=$1 left=$2 top=$3 height=$4 menu=${5:-0}
    xdotool mousemove --window "$window" $((left / 15 + 7)) $(((top + height / 2) / 15 + menu)) click 1
    sleep 0.1
}

# Types the path $2 into the file name field of the chooser titled $1, once it is shown, and
# gives the chooser's id.
type_file_name() {
    local chooser
    chooser=$(wait_window "^$1\$")
    focus "$chooser"
    keys ctrl+a
    type_text "$2"
    echo "$chooser"
}

# Answers the file chooser titled $1 with the path $2, typed into its file name field.
choose_file() {
    type_file_name "$1" "$2" > /dev/null
    keys Return
    wait_window_gone "^$1\$"
}

# The sound line the editor writes, from its ten fields in the line's order.
sound_line() {
    printf '%-14s' "$1" "$2" "$3" " $4 " " $5 " " $6 " " $7 " " $8 " "$9"
    printf '%s\r\n' "${10}"
}

# The editor may still be writing it (a Save syncs, a listing is put in place) when the
# chooser that started it has gone.
expect_file_holds() {
    for _ in $(seq 100); do
        [ "$(cat "$1" 2>/dev/null)" = "$2" ] && return 0
        sleep 0.05
    done
    fail "$1 holds '$(cat -A "$1")', not '$(printf '%s' "$2" | cat -A)'"
}

# The colour of one pixel of a window, at a place in twips, as #RRGGBB.
pixel_twips() {
    local window=$1 x=$(($2 / 15)) y=$(($3 / 15))
    import -window "$window" -crop "1x1+$x+$y" -depth 8 txt:- | sed -n 's/.*\(#[0-9A-F]\{6\}\).*/\1/p'
}

# Waits until a pixel of a window shows a colour: the window repaints in its own time.
wait_pixel_twips() {
    local window=$1 x=$2 y=$3 colour=$4 what=$5
    for _ in $(seq 50); do
        [ "$(pixel_twips "$window" "$x" "$y")" = "$colour" ] && return 0
        sleep 0.1
    done
    fail "$what"
}
