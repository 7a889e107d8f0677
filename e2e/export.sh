#!/usr/bin/env bash
# Exports a typed sound through File > Export Sound… and the real file chooser, once with each
# filter and a name without an extension: each file gets its filter's extension and format,
# and WAV and FLAC hold exactly what tonegen --out writes for the play file. Esc cancels.
source "$(dirname "$0")/lib.sh" "$@"

start_editor
focus "$editor"
type_text '200'; keys Tab
type_text '8'; keys Tab
type_text '1.2'; keys Tab
type_text '60'; keys Tab
type_text '0'

# OK in the options as they open: back from the sample rate past Cancel.
accept_options() {
    local options
    options=$(wait_window '^Export Options$')
    focus "$options"
    keys shift+Tab shift+Tab space
    wait_window_gone '^Export Options$'
}

# Answers the chooser with a name and the filter that many places below the first.
export_as() {
    local name=$1 downs=$2
    focus "$editor"
    keys alt+f e
    type_file_name 'Export Sound' "$name" > /dev/null
    keys Tab # the file type
    for _ in $(seq "$downs"); do keys Down; done
    keys Return
    wait_window_gone '^Export Sound$'
    accept_options
}

for format in 'wav RIFF 0' 'flac fLaC 1' 'ogg OggS 2'; do
    set -- $format
    extension=$1 magic=$2
    export_as "$work/home/chirp" "$3"
    wait_for_file "chirp.$extension"
    [ "$(head -c 4 "chirp.$extension")" = "$magic" ] || fail "chirp.$extension does not begin with $magic"
    echo "chirp.$extension: $(stat -c %s "chirp.$extension") bytes, begins$(od -An -tx1 -N16 "chirp.$extension")"
done
expect_file_holds snd.tmp "$(sound_line 8 60 0 0 1 0 0 0 200 1.2)"
for extension in wav flac; do
    "$tool_folder/tonegen" --out "$work/reference.$extension" snd.tmp
    cmp "chirp.$extension" "$work/reference.$extension" || fail "chirp.$extension is not what tonegen writes"
done

focus "$editor"
keys alt+f e
chooser=$(wait_window '^Export Sound$')
focus "$chooser"
keys Escape
wait_window_gone '^Export Sound$'
sleep 0.3
xdotool search --onlyvisible --name '^tonbrix$' > /dev/null 2>&1 && fail "Cancel showed a message"
[ "$(ls -A)" = "$(printf 'chirp.flac\nchirp.ogg\nchirp.wav\nsnd.tmp')" ] || fail "the folder holds $(ls -A)"

focus "$editor"
keys alt+f x
expect_editor_ended "File > Exit"
