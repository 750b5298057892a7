#!/usr/bin/env bash
# Cross-builds the plug-in and the vmtx command for 64-bit Windows with
# MinGW-w64 and tests them under Wine. Installs what is missing, builds a
# static Xerces-C and GoogleTest once into a cache folder outside the clone
# ($VMTX_CACHE, by default ~/.cache/vmtx), then the project into
# build-windows/ (bin/VmtxNative.vspl beside bin/vmtx.exe and the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
out="$root/build-windows"
source scripts/deps.sh

VMTX_PACKAGES="cmake ninja-build dpkg-dev libboost-dev nlohmann-json3-dev googletest mingw-w64 g++-mingw-w64-x86-64-posix wine wine64"
# Shared by every clone on the machine: CI clones afresh each time.
cache="${VMTX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vmtx}"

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
    echo "A cached build failed; the whole log is $1" >&2
    exit 1
}

# Builds into a folder of its own and moves it into place when complete, so
# that an interrupted or concurrent build never leaves a half-built cache.
# usage: vmtx_cached_build NAME LOG COMMAND
# COMMAND PREFIX WORK builds for PREFIX in WORK and installs into WORK/dest.
vmtx_cached_build() {
    local name="$1" log="$2"
    shift 2
    local prefix="$cache/$name"
    if [ -f "$prefix/.built" ]; then
        echo "$name: already built in $prefix" >&2
        return 0
    fi
    echo "$name: building once into $prefix" >&2
    mkdir -p "$cache"
    local staging
    staging="$(mktemp -d "$cache/.$name.XXXXXX")"
    "$@" "$prefix" "$staging" >"$log" 2>&1 || { rm -rf "$staging"; vmtx_show_log "$log"; }
    touch "$staging/dest$prefix/.built"
    if ! mv -T "$staging/dest$prefix" "$prefix" 2>/dev/null; then
        [ -f "$prefix/.built" ] || { rm -rf "$staging"; echo "cannot move $name into $prefix" >&2; exit 1; }
    fi
    rm -rf "$staging"
}

# Xerces-C from Debian's source package (with Debian's fixes), static, with
# Windows' own transcoder and mutexes and no network access.
vmtx_xerces_steps() {
    local prefix="$1" work="$2"
    mkdir -p "$work/src"
    (cd "$work/src" && apt-get source xerces-c) || return 1
    local src
    src="$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'xerces-c-*' | head -n 1)"
    # The repacked source lacks the HTML documentation that the install step
    # copies; the library alone is needed, not its test and sample programs.
    mkdir -p "$src/doc/html"
    sed -i '/^add_subdirectory(\(tests\|samples\))$/d' "$src/CMakeLists.txt"
    cmake -S "$src" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -Dnetwork=OFF \
        -Dtranscoder=windows -Dmessage-loader=inmemory -Dxmlch-type=char16_t -Dmutex-manager=windows \
        -DCMAKE_DISABLE_FIND_PACKAGE_ICU=ON &&
        DESTDIR="$work/dest" ninja -C "$work/build" install
}

vmtx_build_xerces() {
    vmtx_source_entry
    local version
    version="$(apt-cache showsrc --only-source xerces-c | sed -n 's/^Version: //p' | sort -V | tail -n 1)"
    [ -n "$version" ] || { echo "apt knows no source package xerces-c" >&2; exit 1; }
    XERCES_PREFIX="$cache/xerces-$version-mingw64"
    vmtx_cached_build "xerces-$version-mingw64" "$out/xerces-build.log" vmtx_xerces_steps
}

# GoogleTest and GoogleMock from the sources Debian's googletest package ships.
vmtx_googletest_steps() {
    local prefix="$1" work="$2"
    cmake -S /usr/src/googletest -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF &&
        DESTDIR="$work/dest" ninja -C "$work/build" install
}

vmtx_build_googletest() {
    local version
    version="$(dpkg-query -W -f='${Version}' googletest)"
    GTEST_PREFIX="$cache/googletest-$version-mingw64"
    vmtx_cached_build "googletest-$version-mingw64" "$out/googletest-build.log" vmtx_googletest_steps
}

# Debian's Boost headers, seen through a folder that holds nothing else, so
# that the build machine's /usr/include stays out of the cross build.
vmtx_boost_headers() {
    mkdir -p "$out/boost-include"
    ln -sfn /usr/include/boost "$out/boost-include/boost"
}

# Debian's nlohmann/json headers (header-only, for vmtx), the same way.
vmtx_json_headers() {
    mkdir -p "$out/json-include"
    ln -sfn /usr/include/nlohmann "$out/json-include/nlohmann"
}

vmtx_build_windows() {
    local werror=OFF
    [ -n "${CI:-}" ] && werror=ON
    # -O2 as on Linux (GCC 12's -O3 gives a false -Wrestrict in std::string),
    # and stripped: the DLL is what a user installs.
    cmake -S "$root" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCMAKE_MODULE_LINKER_FLAGS_RELEASE=-s -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s \
        -DCMAKE_FIND_ROOT_PATH="$XERCES_PREFIX;$GTEST_PREFIX" -DBoost_INCLUDE_DIR="$out/boost-include" \
        -DVMTX_JSON_INCLUDE_DIR="$out/json-include" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v wine64 || echo /usr/lib/wine/wine64)" \
        -DVMTX_TESTS=ON -DVMTX_WERROR="$werror" >/dev/null
    ninja -C "$out"
}

mkdir -p "$out"
# Xerces-C was once built inside the build folder; the cache replaces it.
rm -rf "$out/xerces" "$out/xerces-src" "$out/xerces-build"
vmtx_install_packages
vmtx_build_xerces
vmtx_build_googletest
vmtx_boost_headers
vmtx_json_headers
vmtx_build_windows
tests/windows/run.sh "$out"
