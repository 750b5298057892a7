#!/usr/bin/env bash
# Saves under disk faults, through the vmtx command:
# - a save opens its new file once, exclusively, readable by the saver
#   alone, flushes it before it renames it over the old one, and the folder
#   after;
# - a save onto a full file system (a small tmpfs, where this machine lets us
#   mount one) fails and leaves the old file, and nothing else, behind;
# - a save killed at any moment leaves at the path the old document or the
#   new one, whole; also when the path is a symbolic link to the file, which
#   stays a link;
# - in a folder shared by a group, where another member replaces each new
#   file it sees with a link to a file in the saver's home, no save writes
#   into that file, and none reports success without the new document at
#   the path.
# Usage: scripts/disk_faults.sh [KILLS [SWAPPED_SAVES]]   (default 12 and 200)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
VMTX_PACKAGES="$VMTX_PACKAGES strace"
vmtx_install_packages
vmtx_build >/dev/null
vmtx="$PWD/build/bin/vmtx"
kills="${1:-12}"
swapped_saves="${2:-200}"

work="$(mktemp -d)"
small="$work/small"
swapper=""
cleanup() {
    [ -z "$swapper" ] || kill "$swapper" 2>/dev/null || true
    mountpoint -q "$small" 2>/dev/null && umount "$small"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "disk faults: $*" >&2
    exit 1
}

# Nothing but `keep` may be left in the folder.
only_file_left() {
    local folder="$1" keep="$2" entries
    entries="$(ls -A "$folder")"
    [ "$entries" = "$keep" ] || fail "$folder holds: $(echo $entries)"
}

echo "== flushes"
"$vmtx" sample "$work/flushed.vmtx" >/dev/null
strace -f -qq -y -e trace=open,openat,fsync,rename,renameat,renameat2 -o "$work/trace" \
    "$vmtx" sample "$work/flushed.vmtx" >/dev/null
part='\.vmtx-[a-z0-9]*\.part'
opens="$(grep -c "open.*\"$part\"" "$work/trace" || true)"
grep -q "openat([0-9]*<$work>, \"$part\", O_WRONLY|O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC, 0600) = [0-9]" "$work/trace" &&
    [ "$opens" -eq 1 ] || { cat "$work/trace" >&2; fail "expected one exclusive open of the new file, mode 0600"; }
file_flush="$(grep -n "fsync([0-9]*<$work/$part>) *= 0" "$work/trace" | head -1 | cut -d: -f1)"
rename="$(grep -n "renameat[2]*([0-9]*<$work>, \"$part\", [0-9]*<$work>, \"flushed\.vmtx\".*) *= 0" "$work/trace" | head -1 | cut -d: -f1)"
folder_flush="$(grep -n "fsync([0-9]*<$work>) *= 0" "$work/trace" | head -1 | cut -d: -f1)"
if [ -z "$file_flush" ] || [ -z "$rename" ] || [ -z "$folder_flush" ] ||
    [ "$file_flush" -gt "$rename" ] || [ "$rename" -gt "$folder_flush" ]; then
    cat "$work/trace" >&2
    fail "expected fsync of the new file, then the rename, then fsync of the folder"
fi
echo "one exclusive open (0600) < fsync(new file) < rename in the folder < fsync(folder): ok"

echo "== full file system"
mkdir "$small"
if mount -t tmpfs -o size=128k tmpfs "$small" 2>/dev/null; then
    "$vmtx" sample "$small/session.vmtx" >/dev/null
    cp "$small/session.vmtx" "$work/old.vmtx"
    # The new document does not fit beside the old one.
    if "$vmtx" roundtrip examples/session.vmtx "$small/session.vmtx" >"$work/full.out" 2>&1; then
        fail "a save onto a full file system reported success"
    fi
    cmp -s "$small/session.vmtx" "$work/old.vmtx" || fail "a failed save changed the old file"
    only_file_left "$small" session.vmtx
    echo "a save onto a full tmpfs fails, the old file stays, no temporary file: ok"
else
    echo "cannot mount a tmpfs here: skipped (the test suite fills a file size limit instead)"
fi

echo "== saves killed at random moments"
# A large document: the example with its first audio track repeated.
perl -ne 'BEGIN { $copies = shift }
    if (!$in && /^      <audioTrack .* id="3"/) { $in = 1 }
    if ($in) { push @track, $_; if (/^      <\/audioTrack>/) { $in = 0;
        for $k (1 .. $copies) { for (@track) { my $l = $_; $l =~ s/ id="3"/ id="@{[$k + 1000]}"/ if $l =~ /^      <audioTrack /; print $l } } }
        next }
    print' 200 examples/session.vmtx >"$work/big.vmtx"
mkdir "$work/target"
target="$work/target/session.vmtx"
# The new document as written at the target (its relative paths depend on it).
start=$(date +%s%N)
"$vmtx" roundtrip "$work/big.vmtx" "$target" >/dev/null
took_ms=$(( ($(date +%s%N) - start) / 1000000 + 1 ))
mv "$target" "$work/new.vmtx"
"$vmtx" sample "$work/old.vmtx" >/dev/null
cmp -s "$work/old.vmtx" "$work/new.vmtx" && fail "the old and the new document must differ"
echo "document $(stat -c %s "$work/big.vmtx") bytes, a round trip takes ${took_ms} ms"

# Saves killed at random moments through PATH, which names $target or a link to it.
kill_saves() {
    local path="$1" old_left=0 new_left=0 parts_left=0 i pid delay moment
    for ((i = 0; i < kills; i++)); do
        cp "$work/old.vmtx" "$target"
        touch "$work/stamp"
        "$vmtx" roundtrip "$work/big.vmtx" "$path" >/dev/null 2>&1 &
        pid=$!
        if ((i % 2)); then
            # Anywhere in the round trip.
            delay=$((RANDOM % took_ms))
            moment="${delay} ms in"
        else
            # While the file is written: within 20 ms of the first change in the
            # target's folder (most of a round trip is reading and building).
            while kill -0 "$pid" 2>/dev/null && [ -z "$(find "$work/target" -mindepth 1 -newer "$work/stamp")" ]; do :; done
            delay=$((RANDOM % 20))
            moment="${delay} ms after the save began writing"
        fi
        sleep "$(awk -v ms="$delay" 'BEGIN { print ms / 1000 }')"
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        if cmp -s "$target" "$work/old.vmtx"; then
            old_left=$((old_left + 1))
        elif cmp -s "$target" "$work/new.vmtx"; then
            new_left=$((new_left + 1))
        else
            fail "after a kill $moment the path holds neither document ($(stat -c %s "$target") bytes)"
        fi
        [ "$path" = "$target" ] || [ -L "$path" ] || fail "after a kill $moment $path is no longer a link"
        # A killed save may leave its temporary file beside the target.
        if [ -n "$(find "$work/target" -name '.vmtx-*.part')" ]; then parts_left=$((parts_left + 1)); fi
        find "$work/target" -name '.vmtx-*.part' -delete
    done
    echo "$kills kills through $path: old document left $old_left times, new one $new_left times," \
        "never a partial one: ok (a temporary file stayed beside it $parts_left times)"
}
kill_saves "$target"
# Through a link beside it (so that the document's relative paths are the
# same): the save goes to the file the link names.
ln -s session.vmtx "$work/target/link.vmtx"
kill_saves "$work/target/link.vmtx"

echo "== a shared folder where another member swaps in links"
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
    echo "needs root and setpriv to act as two users of one group: skipped"
    exit 0
fi
# Two users of one group; the folder is the group's, without the sticky bit,
# so that either may remove the other's files.
saver=40001 other=40002 group=40000
race="$work/race"
shared="$race/shared"
decoy="$race/home/decoy.vmtx"
mkdir -p "$shared" "$race/home"
chmod 0711 "$work" "$race"
chown "root:$group" "$shared"
chmod 2770 "$shared"
chown "$saver:$group" "$race/home"
chmod 0700 "$race/home"
echo "the saver's own file" >"$decoy"
chown "$saver:$group" "$decoy"
chmod 0600 "$decoy"
cp "$decoy" "$race/decoy.orig"
as() { setpriv --reuid="$1" --regid="$group" --clear-groups "${@:2}"; }
reset_target() {
    cp examples/session.vmtx "$shared/session.vmtx"
    chown "$saver:$group" "$shared/session.vmtx"
    chmod 0660 "$shared/session.vmtx"
}
reset_target
as "$saver" "$vmtx" sample "$shared/session.vmtx" >/dev/null
cp "$shared/session.vmtx" "$race/new.vmtx"
cmp -s "$race/new.vmtx" examples/session.vmtx && fail "the old and the new document must differ"

# The other member: every new file that appears becomes a link to the decoy.
as "$other" perl -e 'my ($dir, $decoy, $stop) = @ARGV; my $swaps = 0;
    until (-e $stop) { opendir(my $d, $dir) or die "$dir: $!"; for (readdir $d) {
        my $f = "$dir/$_"; next if !/^\.vmtx-.*\.part$/ || -l $f; $swaps++ if unlink($f) && symlink($decoy, $f) } }
    print "$swaps\n"' "$shared" "$decoy" "$race/stop" >"$race/swaps" &
swapper=$!
saved=0 refused=0 replaced=0 lost=0 misdirected=0
for ((i = 0; i < swapped_saves; i++)); do
    reset_target
    if as "$saver" "$vmtx" sample "$shared/session.vmtx" >/dev/null 2>"$race/err"; then
        if [ ! -L "$shared/session.vmtx" ] && cmp -s "$shared/session.vmtx" "$race/new.vmtx"; then
            saved=$((saved + 1))
        else
            lost=$((lost + 1))
        fi
    elif [ ! -L "$shared/session.vmtx" ] && cmp -s "$shared/session.vmtx" examples/session.vmtx; then
        grep -q "another program removed or replaced the new file" "$race/err" ||
            { cat "$race/err" >&2; fail "a save failed for another reason"; }
        refused=$((refused + 1))
    elif [ -L "$shared/session.vmtx" ]; then
        replaced=$((replaced + 1))
    else
        fail "a failed save changed the target"
    fi
    if ! cmp -s "$decoy" "$race/decoy.orig"; then
        misdirected=$((misdirected + 1))
        cp "$race/decoy.orig" "$decoy"
    fi
    rm -f "$shared"/.vmtx-*.part "$shared/session.vmtx"
done
touch "$race/stop"
wait "$swapper"
swapper=""
echo "$swapped_saves saves while the other member made $(cat "$race/swaps") swaps: saved $saved," \
    "failed as swapped with the target untouched $refused, failed with their link at the path $replaced," \
    "reported saved without the document $lost, written into the saver's file $misdirected"
[ "$misdirected" -eq 0 ] || fail "$misdirected saves wrote into a file the link named"
[ "$lost" -eq 0 ] || fail "$lost saves reported success without the new document at the path"
echo "no save misdirected, none lost unreported: ok"
