#!/usr/bin/env bash
# Runs the Windows build of the plug-in and the vmtx command under Wine: the
# DLL's export and import tables, the sample export, round trips (also through
# non-ASCII file and folder names), saving over an existing file, and failures;
# then the cross-built test suite and the plain C host, through ctest.
# usage: tests/windows/run.sh [BUILD_DIR]   (default: build-windows)
set -uo pipefail
cd "$(dirname "$0")/../.."
root="$(pwd)"
build="$(cd "${1:-build-windows}" && pwd)"
bin="$build/bin"
dll="$bin/VmtxNative.vspl"
objdump=x86_64-w64-mingw32-objdump
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"

export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all
# No Mono or Gecko install prompts, no menu entries, and no display.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

for needed in "$bin/vmtx.exe" "$dll"; do
    [ -f "$needed" ] || { echo "missing $needed: build with scripts/windows.sh" >&2; exit 1; }
done
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot --init >"$build/wine-prefix.log" 2>&1 || { cat "$build/wine-prefix.log" >&2; exit 1; }
fi

# One Wine server for the whole run: each program then starts in milliseconds.
# Wine's background services inherit the descriptors of the program that
# starts them, so they are started here, on none of this script's output.
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver64)"
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine" cmd /c exit </dev/null >/dev/null 2>&1

work="$(mktemp -d)"
trap 'rm -rf "$work"; "$wineserver" -k </dev/null >/dev/null 2>&1' EXIT
cd "$work"

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok: $1"; }
fail() {
    failed=$((failed + 1))
    echo "FAILED: $1" >&2
    [ -s last.out ] && sed 's/^/  stdout: /' last.out >&2
    [ -s last.err ] && sed 's/^/  stderr: /' last.err >&2
    return 0
}

# Runs a Windows program; its output goes to last.out and last.err, its exit
# status is the function's.
run() { "$wine" "$@" >last.out 2>last.err; }
vmtx() { run "$bin/vmtx.exe" "$@"; }
status_is() {
    local wanted="$1"
    shift
    "$@"
    [ "$?" -eq "$wanted" ]
}
# The documents apart from their relative paths, which depend on where each was written.
same_but_relative_paths() {
    cmp -s <(sed 's/ relativePath="[^"]*"//' "$1") <(sed 's/ relativePath="[^"]*"//' "$2")
}

exports="$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^\t\[/ {print $NF}')"
if [ "$exports" = "SessionInterface" ]; then pass "the DLL exports SessionInterface alone"; else
    echo "$exports" >last.out
    fail "the DLL exports other symbols"
fi

# MinGW's runtime (libstdc++-6, libgcc_s_seh-1, libwinpthread-1) is linked in.
runtime="$("$objdump" -p "$dll" "$bin/vmtx.exe" | awk '/DLL Name:/ {print $NF}' | grep -i '^lib' || true)"
if [ -z "$runtime" ]; then pass "neither file needs a MinGW DLL"; else
    echo "$runtime" >last.out
    fail "MinGW DLLs are needed"
fi

if vmtx sample out1.vmtx && grep -q '<vmtx' out1.vmtx; then pass "sample"; else fail "sample"; fi

if vmtx roundtrip out1.vmtx out2.vmtx && cmp out1.vmtx out2.vmtx >last.out; then
    pass "a round trip of the sample gives the same bytes"
else
    fail "a round trip of the sample gives the same bytes"
fi

# The example was written on Linux: numbers, texts and line ends must come out the same.
example="$root/examples/session.vmtx"
if vmtx roundtrip "$example" out3.vmtx && same_but_relative_paths out3.vmtx "$example"; then
    pass "a round trip of examples/session.vmtx gives the Linux bytes"
else
    fail "a round trip of examples/session.vmtx gives the Linux bytes"
fi
if vmtx info out3.vmtx && grep -q '^Session "' last.out; then pass "info"; else fail "info"; fi

if status_is 1 vmtx roundtrip missing.vmtx out4.vmtx && [ ! -e out4.vmtx ]; then
    pass "a missing input fails with status 1"
else
    fail "a missing input fails with status 1"
fi
if status_is 1 vmtx sample "no folder/out.vmtx"; then pass "an export into a missing folder fails with status 1"; else
    fail "an export into a missing folder fails with status 1"
fi
if status_is 2 vmtx roundtrip out1.vmtx; then pass "wrong usage exits with status 2"; else
    fail "wrong usage exits with status 2"
fi

# The save writes a temporary file beside the target and moves it over it.
echo "older" >replaced.vmtx
if vmtx roundtrip out1.vmtx replaced.vmtx && cmp replaced.vmtx out1.vmtx >last.out; then
    pass "an export replaces an existing file"
else
    fail "an export replaces an existing file"
fi
leftovers="$(find . -name '*.part')"
if [ -z "$leftovers" ]; then pass "no temporary file is left behind"; else
    echo "$leftovers" >last.out
    fail "temporary files are left behind"
fi

cp "$example" "Bläser 🎺.vmtx"
if vmtx roundtrip "Bläser 🎺.vmtx" "Bläser 🎺 2.vmtx" && cmp "Bläser 🎺 2.vmtx" out3.vmtx >last.out &&
    vmtx info "Bläser 🎺 2.vmtx"; then
    pass "a non-ASCII file name round-trips"
else
    fail "a non-ASCII file name round-trips"
fi

# vmtx check finds the schema beside vmtx.exe and gives each finding its place.
if vmtx check "Bläser 🎺.vmtx" && grep -q '^Bläser 🎺.vmtx: warning: ' last.out; then
    pass "check: warnings only, status 0"
else
    fail "check: warnings only, status 0"
fi
printf '<vmtx><session><tracks><audioTrack id="3" select="1"/></tracks></session></vmtx>' >invalid.vmtx
if status_is 1 vmtx check invalid.vmtx && grep -q '^invalid.vmtx:1:55: error: ' last.out; then
    pass "check: a schema error with its place, status 1"
else
    fail "check: a schema error with its place, status 1"
fi

# The plug-in is found beside vmtx.exe, and by --plugin, in a non-ASCII folder.
tools="Werkzeug ü 🎛"
mkdir "$tools"
cp "$bin/vmtx.exe" "$dll" "$bin/vmtx.xsd" "$tools/"
if run "$tools/vmtx.exe" sample out5.vmtx && cmp out5.vmtx out1.vmtx >last.out; then
    pass "the plug-in loads from beside vmtx.exe in a non-ASCII folder"
else
    fail "the plug-in loads from beside vmtx.exe in a non-ASCII folder"
fi
if status_is 1 run "$tools/vmtx.exe" check invalid.vmtx && grep -q '^invalid.vmtx:1:55: error: ' last.out; then
    pass "check finds the schema beside vmtx.exe in a non-ASCII folder"
else
    fail "check finds the schema beside vmtx.exe in a non-ASCII folder"
fi
if vmtx --plugin "$tools/VmtxNative.vspl" sample out6.vmtx && cmp out6.vmtx out1.vmtx >last.out; then
    pass "--plugin takes a non-ASCII path"
else
    fail "--plugin takes a non-ASCII path"
fi

echo "$passed passed, $failed failed"

# Every test of the suite that needs no Linux-only facility, and the plain C
# host against the DLL.
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8
# Now and then a Wine process under load ends before the program starts (no
# output at all) or never ends: a test is given a bound and a second try.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 120 --repeat until-pass:2 \
    </dev/null >"$work/ctest.log" 2>&1
suite=$?
if [ "$suite" -eq 0 ]; then grep -E '^[0-9]+% tests passed' "$work/ctest.log"; else cat "$work/ctest.log" >&2; fi

[ "$failed" -eq 0 ] && [ "$suite" -eq 0 ]
