#!/usr/bin/env bash
# The installed programs, run from an extracted package by a user with a home of its own and
# no write access to the tree: the command line, File > Samples and Play through SDL's disk
# driver, Create Archive from the user's arc/ into the user's data folder, and the editor
# started on that archive.
#   installed-test.sh EXTRACTED_USR FOLDER_WITH_THREE_SOUNDS PACKAGE_VERSION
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
changed=$(find "$usr" -newer "$work/start")
[ -z "$changed" ] || fail "the installed tree changed: $changed"
