#!/usr/bin/env bash
# Imports documents at the limits of size and depth through the vmtx command
# and prints the time and peak memory of each: 10 million elements, a
# nesting 1,000,000 levels deep, a 100 MB text, 100,000 attributes on one
# element and a 2.2 GB run of white space between two elements. Each is
# generated on the fly into a temporary folder. Each must import (the deep
# one and the attributes must instead fail with their fatal errors) without a
# crash, on a 1 MB stack, and with a peak resident size under 2 GB.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
VMTX_PACKAGES="$VMTX_PACKAGES time"
vmtx_install_packages
vmtx_build >/dev/null
vmtx="$PWD/build/bin/vmtx"
limit_kb=$((2 * 1024 * 1024))

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

generate() {
    case "$1" in
    elements)
        perl -e 'print qq{<vmtx version="1.0"><session sampleRate="48000"><tracks>\n};
            print "<e/>\n" for 1 .. 10_000_000; print "</tracks></session></vmtx>\n"' ;;
    deep)
        perl -e 'print qq{<vmtx version="1.0"><session>}; print "<d>" for 1 .. 1_000_000;
            print "</d>" for 1 .. 1_000_000; print "</session></vmtx>\n"' ;;
    text)
        perl -e 'print qq{<vmtx version="1.0"><session><name>}; my $chunk = "abcdefghij" x 100_000;
            print $chunk for 1 .. 100; print "</name></session></vmtx>\n"' ;;
    attributes)
        perl -e 'print qq{<vmtx version="1.0"><session}; print qq{ a$_="$_"} for 1 .. 100_000;
            print qq{ sampleRate="44100"></session></vmtx>\n}' ;;
    whitespace)
        perl -e 'print qq{<vmtx version="1.0"><session><name>a</name>}; my $chunk = " " x 1_048_576;
            print $chunk for 1 .. 2200; print "<tracks/></session></vmtx>\n"' ;;
    esac
}

failed=0
printf '%-11s %12s %9s %12s  %s\n' document bytes seconds "peak RSS MB" result
for name in elements deep text attributes whitespace; do
    document="$work/$name.vmtx"
    generate "$name" >"$document"
    # With a 1 MB stack, the default of a Windows program's main thread.
    (ulimit -s 1024 && exec /usr/bin/time -o "$work/$name.time" -f '%e %M %x' "$vmtx" info "$document") \
        >/dev/null 2>"$work/$name.err" || true
    read -r seconds peak_kb status < <(tail -n 1 "$work/$name.time")
    # time gives exit status 0 for a process that a signal ended.
    if grep -q 'terminated by signal' "$work/$name.time"; then status="$(head -n 1 "$work/$name.time")"; fi
    result=ok
    if [ "$name" = deep ]; then
        [ "$status" = 1 ] && grep -q 'XML FATAL ERROR: (line: 1, col: [0-9]*) .* elements are nested more than 10000 levels deep' \
            "$work/$name.err" || result="expected the nesting's fatal error"
    elif [ "$name" = attributes ]; then
        # The library's scan of the start tag passes its allocation bound
        # before the attributes are counted.
        [ "$status" = 1 ] && grep -q 'XML FATAL ERROR: (line: 1, col: [0-9]*) .* one piece of markup takes the XML parser more than 16384 allocations' \
            "$work/$name.err" || result="expected the attributes' fatal error"
    elif [ "$status" != 0 ]; then
        result="failed ($status): $(head -c 300 "$work/$name.err")"
    fi
    [ "$peak_kb" -lt "$limit_kb" ] || result="peak RSS over 2 GB"
    [ "$result" = ok ] || failed=1
    printf '%-11s %12s %9s %12s  %s\n' "$name" "$(stat -c %s "$document")" "$seconds" "$((peak_kb / 1024))" "$result"
    rm -f "$document"
done
exit "$failed"
