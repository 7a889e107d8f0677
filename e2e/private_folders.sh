#!/usr/bin/env bash
# Outside a desktop session (no XDG_RUNTIME_DIR) the editor prints nothing and makes nothing
# in the system's temporary folder, and the settings folder a Save writes into is the user's
# alone, also when an earlier run left it readable by all.
source "$(dirname "$0")/lib.sh" "$@"

unset XDG_RUNTIME_DIR XDG_CONFIG_HOME
export HOME="$work/home"
export TMPDIR="$work/system-tmp"
mkdir "$TMPDIR"
mkdir -p -m 755 "$HOME/.config/tonbrix"

start_editor
focus "$editor"
type_text '440'; keys Tab
type_text '3'; keys Tab
type_text '2'; keys Tab
type_text '30'; keys Tab
type_text '0'
keys alt+f s
choose_file 'Save Sound File' "$work/home/beep.tnf"
expect_file_holds beep.tnf "$(sound_line 3 30 0 0 1 0 0 0 440 2)"
wait_for_file "$HOME/.config/tonbrix/tonbrix.conf"

focus "$editor"
keys alt+f x
expect_editor_ended "File > Exit"
mode=$(stat -c %a "$HOME/.config/tonbrix")
[ "$mode" = 700 ] || fail "the settings folder has the mode $mode"
[ -z "$(ls -A "$TMPDIR")" ] || fail "the system's temporary folder holds $(ls -A "$TMPDIR")"
