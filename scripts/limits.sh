#!/usr/bin/env bash
# Imports documents at the limits of size and depth, and documents made to
# exhaust the reader, through the vmtx command and prints the time and peak
# memory of each: 10 million elements, a nesting 1,000,000 levels deep, a
# 100 MB text, 100,000 attributes on one element, a 2.2 GB run of white space
# between two elements; an entity of 100 KB used 4,000 and 10,000 times in a
# name and 4,000 times in an attribute, an attribute default of 1 MB on 1,000
# clips, 40,000 and 100,000 attributes of one local name under as many
# prefixes, and the example session with a schema hint on its root. Each is
# generated on the fly into a temporary folder. Each must import or fail
# with the fatal error of its bound, without a crash, on a 1 MB stack, and
# with a peak resident size under 2 GB (under 128 MB for the made ones).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
VMTX_PACKAGES="$VMTX_PACKAGES time"
vmtx_install_packages
vmtx_build >/dev/null
vmtx="$PWD/build/bin/vmtx"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

entity="$(perl -e 'print q{<!DOCTYPE vmtx [<!ENTITY e "}, "x" x 100_000, q{">]>}')"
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
    entity-4000 | entity-10000)
        echo "$entity"
        perl -e 'print qq{<vmtx version="1.0"><session><name>}, "&e;" x $ARGV[0], "</name></session></vmtx>\n"' \
            "${1#entity-}" ;;
    entity-attribute)
        echo "$entity"
        perl -e 'print qq{<vmtx version="1.0"><session name="}, "&e;" x 4000, qq{"/></vmtx>\n}' ;;
    default)
        perl -e 'print qq{<!DOCTYPE vmtx [<!ATTLIST audioClip name CDATA "}, "n" x 1_000_000, qq{">]>\n};
            print qq{<vmtx version="1.0"><session><tracks><audioTrack id="1">};
            print qq{<audioClip id="$_"/>} for 1 .. 1000; print "</audioTrack></tracks></session></vmtx>\n"' ;;
    prefixes-40000 | prefixes-100000)
        perl -e 'print qq{<vmtx version="1.0"><session><x}; print qq{ xmlns:p$_="urn:$_"} for 1 .. $ARGV[0];
            print qq{ p$_:a="1"} for 1 .. $ARGV[0]; print "/></session></vmtx>\n"' "${1#prefixes-}" ;;
    schema-hint)
        sed '0,/<vmtx /s//<vmtx xmlns:xsi="http:\/\/www.w3.org\/2001\/XMLSchema-instance" xsi:noNamespaceSchemaLocation="vmtx.xsd" /' \
            examples/session.vmtx ;;
    esac
}

# The fatal error each document must end with; none: it must import.
refusal() {
    case "$1" in
    deep) echo 'elements are nested more than 10000 levels deep' ;;
    # The library's scan of the start tag passes its allocation bound before
    # the attributes are counted.
    attributes | prefixes-*) echo 'one piece of markup takes the XML parser more than 16384 allocations' ;;
    entity-[0-9]* | default) echo 'entities, attribute defaults and namespace names add more than [0-9]* characters' ;;
    entity-attribute) echo 'the XML parser needs more than [0-9]* bytes of memory' ;;
    esac
}

failed=0
printf '%-16s %12s %9s %12s  %s\n' document bytes seconds "peak RSS MB" result
for name in elements deep text attributes whitespace \
    entity-4000 entity-10000 entity-attribute default prefixes-40000 prefixes-100000 schema-hint; do
    document="$work/$name.vmtx"
    generate "$name" >"$document"
    # With a 1 MB stack, the default of a Windows program's main thread.
    (ulimit -s 1024 && exec /usr/bin/time -o "$work/$name.time" -f '%e %M %x' "$vmtx" info "$document") \
        >/dev/null 2>"$work/$name.err" || true
    read -r seconds peak_kb status < <(tail -n 1 "$work/$name.time")
    # time gives exit status 0 for a process that a signal ended.
    if grep -q 'terminated by signal' "$work/$name.time"; then status="$(head -n 1 "$work/$name.time")"; fi
    result=ok
    expected="$(refusal "$name")"
    if [ -n "$expected" ]; then
        [ "$status" = 1 ] && grep -q "XML FATAL ERROR: (line: [0-9]*, col: [0-9]*) .* $expected" "$work/$name.err" ||
            result="expected the fatal error: $expected"
    elif [ "$status" != 0 ]; then
        result="failed ($status): $(head -c 300 "$work/$name.err")"
    fi
    case "$name" in
    elements | deep | text | attributes | whitespace) limit_kb=$((2 * 1024 * 1024)) ;;
    *) limit_kb=$((128 * 1024)) ;;
    esac
    [ "$peak_kb" -lt "$limit_kb" ] || result="peak RSS over $((limit_kb / 1024)) MB"
    [ "$result" = ok ] || failed=1
    printf '%-16s %12s %9s %12s  %s\n' "$name" "$(stat -c %s "$document")" "$seconds" "$((peak_kb / 1024))" "$result"
    rm -f "$document"
done
exit "$failed"
