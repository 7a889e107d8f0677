#!/usr/bin/env bash
# Faults: a full disk under the editor's Save, Play and Export and under the archive builder,
# a read-only file system under Export, and a builder killed while it writes. Every earlier
# file stays whole and the failure is told.
#   faults.sh FAULTS_TEST_PROGRAM TOOL_FOLDER
# A real full file system (a small tmpfs in a private mount namespace) where the machine
# allows one; otherwise a file size limit stands in for it.
set -euo pipefail
inside=0
if [ "${1:-}" = --inside ]; then
    inside=1
    shift
fi
faults_test=$1
tool_folder=$2
if [ "$inside" = 0 ] && unshare -rm true 2>/dev/null; then
    exec unshare -rm "$0" --inside "$@"
fi

fail() { echo "FAILED: $*" >&2; exit 1; }

# The builder on a full disk: refused with one line, the earlier archive whole, nothing left.
check_full_builder() {
    local folder=$1 said=$work/packmk.err
    local before after status
    before=$(sha256sum "$folder/sounds.tna")
    status=0
    "$folder/packmk" 2> "$said" || status=$?
    [ "$status" -ne 0 ] || fail "packmk reported success on a full disk"
    [ "$(wc -l < "$said")" -eq 1 ] || fail "packmk said: $(cat "$said")"
    after=$(sha256sum "$folder/sounds.tna")
    [ "$before" = "$after" ] || fail "the earlier archive changed on a full disk"
    [ "$(ls "$folder" | grep -c '^sounds\.tna')" -eq 1 ] || fail "packmk left files: $(ls "$folder")"
    echo "full disk: packmk refused ($(cat "$said")); earlier archive whole"
}

make_tool_folder() {
    local folder=$1
    mkdir -p "$folder/arc" "$folder/tmp"
    cp "$tool_folder/packmk" "$tool_folder/packls" "$folder/"
    for i in $(seq -w 1 100); do
        printf '%-14s%-14s%-14s%-14s%-14s%-14s%-14s%-14s%-14s2\r\n' 3 40 5 ' 0 ' ' 1 ' ' 0 ' ' 0 ' ' 0 ' "$((200 + 10#$i))" \
            > "$folder/arc/s$i.tnf"
    done
    cp "$tool_folder/samples.tna" "$folder/sounds.tna" # an earlier archive of that name
    echo sounds > "$folder/tmp/farcname"
}

work=$(mktemp -d)
trap 'umount "$work/disk" "$work/readonly" 2>/dev/null || true; rm -rf "$work"' EXIT

if [ "$inside" = 1 ] && mkdir "$work/disk" && mount -t tmpfs -o size=24m tmpfs "$work/disk"; then
    disk=$work/disk
    make_tool_folder "$disk/tonbrix"
    mkdir -p "$disk/work"
    printf 'EARLIER SOUND\r\n' > "$disk/earlier.tnf"
    printf 'EARLIER PLAY\r\n' > "$disk/work/snd.tmp"
    cat /dev/zero > "$disk/filler" 2>/dev/null || true
    [ "$(df --output=avail "$disk" | tail -n 1)" -eq 0 ] || fail "the disk is not full"
    check_full_builder "$disk/tonbrix"
    mkdir "$work/readonly"
    mount -t tmpfs -o ro,size=1m tmpfs "$work/readonly"
    TONBRIX_FULL_DISK=$disk TONBRIX_READ_ONLY=$work/readonly "$faults_test"
else
    echo "no tmpfs here: a file size limit stands in for the full disk"
    make_tool_folder "$work/tonbrix"
    (trap '' XFSZ; ulimit -f 4; check_full_builder "$work/tonbrix")
    "$faults_test"
fi

# A builder killed at some moment of its run: the earlier archive is whole or the new one is
# complete; never half of one.
folder=$work/killed/tonbrix
make_tool_folder "$folder"
earlier=$(sha256sum < "$folder/sounds.tna")
old=0 new=0
for i in $(seq 40); do
    "$folder/packmk" 2>/dev/null &
    pid=$!
    sleep "$(printf "0.%03d" $((i % 40)))" # across the run, which takes some 20 ms
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    names=$("$folder/packls" "$folder/sounds.tna") || fail "after a kill the archive does not read"
    if [ "$(sha256sum < "$folder/sounds.tna")" = "$earlier" ]; then
        old=$((old + 1))
    else
        [ "$(echo "$names" | wc -l)" -eq 100 ] || fail "after a kill the archive holds $(echo "$names" | wc -l) sounds"
        new=$((new + 1))
        cp "$tool_folder/samples.tna" "$folder/sounds.tna"
    fi
    rm -f "$folder"/sounds.tna.?????? # what a killed run could not clean up
done
echo "killed builder: 40 kills, earlier archive whole $old times, new archive complete $new times"
