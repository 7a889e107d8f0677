#!/usr/bin/env bash
# Another user on the machine steers none of our writes: a link they planted in a folder that
# others may write in is refused where the tools name the file themselves (tonegen --out DIR/)
# and where the user named it (tonegen --out FILE, packmk -o), while the user's own links there
# still work; and without /proc no tool and no editor looks for its files in the working
# folder. The users are made here, which takes root; CI runs as root.
# Usage: other_users.sh TOOL_FOLDER
set -euo pipefail
tools=$(cd "$1" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ]; then
    [ "${CI:-}" = true ] && fail "needs root to make the second user"
    echo "SKIP: needs root to make the second user"
    exit 77
fi

unshare --mount --propagation private -- true ||
    fail "cannot make a mount namespace to hide /proc in (unshare --mount)"

work=$(mktemp -d)
victim=tbxv$$ planter=tbxp$$
cleanup() {
    userdel "$victim" 2>/dev/null || true
    userdel "$planter" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for user in "$victim" "$planter"; do
    useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
done
as() { # USER COMMAND...: runs the command as that user, in the shared work folder
    local user=$1; shift
    (cd "$work" && setpriv --reuid="$user" --regid="$user" --clear-groups -- "$@")
}

chmod 755 "$work"
# The programs where both users may run them, as a portable tool folder.
mkdir "$work/bin"
cp "$tools"/tonegen "$tools"/packmk "$tools"/packls "$tools"/samples.tna "$work/bin/"
chmod -R a+rX "$work/bin"
install -d -m 1777 "$work/shared"
install -d -m 700 -o "$victim" "$work/home"
echo private >"$work/home/mine.txt"
chown "$victim" "$work/home/mine.txt"
chmod 600 "$work/home/mine.txt"
sound=$("$work/bin/packls" "$work/bin/samples.tna" | head -n 1)
"$work/bin/packls" --print "$work/bin/samples.tna" | head -n 1 | cut -f 2 >"$work/home/one.tnf"
chown "$victim" "$work/home/one.tnf"

# expect_refused WHAT PATH_IN_MESSAGE COMMAND...: exit 1, one line naming the path, mine.txt whole.
expect_refused() {
    local what=$1 named=$2; shift 2
    local status=0 err
    err=$(as "$victim" "$@" 2>&1 >/dev/null) || status=$?
    [ "$status" = 1 ] || fail "$what: exit $status ($err)"
    [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "$what: more than one line: $err"
    case $err in *"$named"*) ;; *) fail "$what: the message does not name $named: $err" ;; esac
    [ "$(cat "$work/home/mine.txt")" = private ] || fail "$what: the victim's file was written"
    [ ! -e "$work/home/made" ] || fail "$what: a file was made where a dangling link pointed"
}

# The planter's links, to the victim's private file and to nowhere.
as "$planter" ln -s "$work/home/mine.txt" "shared/$sound.wav"
expect_refused "tonegen --out DIR/" "shared/$sound.wav: is a symbolic link" \
    bin/tonegen --out shared/ bin/samples.tna
[ "$(find "$work/shared" -name '*.wav' -type f | wc -l)" = 0 ] ||
    fail "tonegen --out DIR/ wrote files before it refused"
rm "$work/shared/$sound.wav"
as "$planter" ln -s "$work/home/made" "shared/$sound.wav"
expect_refused "tonegen --out DIR/, dangling" "shared/$sound.wav: is a symbolic link" \
    bin/tonegen --out shared/ bin/samples.tna

for name in one.wav bank.tna; do
    as "$planter" ln -s "$work/home/mine.txt" "shared/$name"
done
as "$planter" ln -s "$work/home/made" shared/dangling.wav
another="a symbolic link of another user's in a folder others may write in"
expect_refused "tonegen --out FILE" "shared/one.wav: $another" \
    bin/tonegen --out shared/one.wav home/one.tnf
expect_refused "tonegen --out FILE, dangling" "shared/dangling.wav: $another" \
    bin/tonegen --out shared/dangling.wav home/one.tnf
expect_refused "packmk -o" "shared/bank.tna: $another" \
    bin/packmk -o shared/bank.tna home/one.tnf

# The victim's own link in the shared folder still leads where they meant.
as "$victim" ln -s "$work/home/out.wav" shared/mine.wav
as "$victim" bin/tonegen --out shared/mine.wav home/one.tnf ||
    fail "the user's own link in a shared folder was refused"
[ "$(head -c 4 "$work/home/out.wav")" = RIFF ] || fail "the user's own link was not followed"

# Without /proc, nothing is looked for in the working folder, where these planted files lie.
plant="$work/plant"
mkdir -p "$plant/tmp" "$plant/arc"
cp "$work/bin/samples.tna" "$plant/bank.tna"
printf '%s\r\n' "$plant/bank.tna" >"$plant/tmp/aenq"
printf 'new\r\n' >"$plant/tmp/farcname"
cp "$work/home/one.tnf" "$plant/arc/one.tnf"
chmod 700 "$plant" "$plant/tmp" "$plant/arc"
for program in "$work/bin/packls" "$work/bin/packmk" "$tools/tonbrix"; do
    status=0
    err=$(cd "$plant" && QT_QPA_PLATFORM=offscreen timeout 20 \
        unshare --mount --propagation private -- \
        sh -c 'mount -t tmpfs none /proc && exec "$0"' "$program" 2>&1) || status=$?
    [ "$status" = 1 ] || fail "$(basename "$program") without /proc: exit $status ($err)"
    [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "$(basename "$program"): $err"
    case $err in *"/proc/self/exe"*) ;; *) fail "$(basename "$program") does not say why: $err" ;; esac
done
[ ! -e "$plant/tmp/flist.tmp" ] || fail "packls listed into the working folder"
[ ! -e "$plant/new.tna" ] || fail "packmk built into the working folder"
echo "other users' links and the working folder steer nothing"
