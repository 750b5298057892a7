#!/usr/bin/env bash
# Cross-builds the plug-in and the vmtx command for 64-bit Windows with
# MinGW-w64 and tests them under Wine. Installs what is missing, builds a
# static Xerces-C once (kept in build-windows/xerces), then the project into
# build-windows/ (bin/VmtxNative.vspl beside bin/vmtx.exe).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
out="$root/build-windows"
source scripts/deps.sh

VMTX_PACKAGES="cmake ninja-build dpkg-dev libboost-dev nlohmann-json3-dev mingw-w64 g++-mingw-w64-x86-64-posix wine wine64"
XERCES_PREFIX="$out/xerces"

# apt-get source needs a source entry; Debian's image lists binaries only.
vmtx_source_entry() {
    grep -Eqs '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/* && return 0
    local from=/etc/apt/sources.list.d/debian.sources
    local to=/etc/apt/sources.list.d/vmtx-deb-src.sources
    if [ ! -f "$from" ]; then
        echo "apt has no deb-src entry; add one for Debian's main archive, then run this again." >&2
        exit 1
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "apt has no deb-src entry, which fetching the Xerces-C source needs. Add one with:" >&2
        echo "  sed 's/^Types: deb\$/Types: deb-src/' $from | sudo tee $to && sudo apt-get update" >&2
        exit 1
    fi
    echo "Adding $to" >&2
    sed 's/^Types: deb$/Types: deb-src/' "$from" >"$to"
    apt-get update -qq
}

vmtx_show_log() {
    tail -n 40 "$1" >&2
    echo "Fetching or building Xerces-C failed; the whole log is $1" >&2
    exit 1
}

# Xerces-C from Debian's source package (with Debian's fixes), static, with
# Windows' own transcoder and mutexes and no network access.
vmtx_build_xerces() {
    if [ -f "$XERCES_PREFIX/.built" ]; then
        echo "Xerces-C: already built in $XERCES_PREFIX" >&2
        return 0
    fi
    vmtx_source_entry
    echo "Xerces-C: fetching and building (once)" >&2
    rm -rf "$out/xerces-src" "$out/xerces-build" "$XERCES_PREFIX"
    mkdir -p "$out/xerces-src"
    local log="$out/xerces-build.log"
    (cd "$out/xerces-src" && apt-get source xerces-c) >"$log" 2>&1 || vmtx_show_log "$log"
    local src
    src="$(find "$out/xerces-src" -mindepth 1 -maxdepth 1 -type d -name 'xerces-c-*' | head -n 1)"
    # The repacked source lacks the HTML documentation that the install step
    # copies; the library alone is needed, not its test and sample programs.
    mkdir -p "$src/doc/html"
    sed -i '/^add_subdirectory(\(tests\|samples\))$/d' "$src/CMakeLists.txt"
    cmake -S "$src" -B "$out/xerces-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$XERCES_PREFIX" -DBUILD_SHARED_LIBS=OFF -Dnetwork=OFF \
        -Dtranscoder=windows -Dmessage-loader=inmemory -Dxmlch-type=char16_t -Dmutex-manager=windows \
        >>"$log" || vmtx_show_log "$log"
    ninja -C "$out/xerces-build" install >>"$log" || vmtx_show_log "$log"
    touch "$XERCES_PREFIX/.built"
}

# Debian's Boost headers, seen through a folder that holds nothing else, so
# that the build machine's /usr/include stays out of the cross build.
vmtx_boost_headers() {
    mkdir -p "$out/boost-include"
    ln -sfn /usr/include/boost "$out/boost-include/boost"
}

vmtx_build_windows() {
    local werror=OFF
    [ -n "${CI:-}" ] && werror=ON
    # -O2 as on Linux (GCC 12's -O3 gives a false -Wrestrict in std::string),
    # and stripped: the DLL is what a user installs.
    cmake -S "$root" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCMAKE_MODULE_LINKER_FLAGS_RELEASE=-s -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s \
        -DCMAKE_FIND_ROOT_PATH="$XERCES_PREFIX" -DBoost_INCLUDE_DIR="$out/boost-include" \
        -DVMTX_TESTS=OFF -DVMTX_WERROR="$werror" >/dev/null
    ninja -C "$out" VmtxNative vmtx
}

mkdir -p "$out"
vmtx_install_packages
vmtx_build_xerces
vmtx_boost_headers
vmtx_build_windows
tests/windows/run.sh "$out"
