# Sourced by the other scripts: makes sure the Debian packages the build
# needs are installed.
# chromium and the emoji font are for the browser test of vmtx view's pages;
# libzip and libsndfile for vmtx convert.
VMTX_PACKAGES="cmake ninja-build g++ libxerces-c-dev libboost-dev libboost-thread-dev libgtest-dev libgmock-dev nlohmann-json3-dev libbenchmark-dev pkg-config libzip-dev libsndfile1-dev chromium fonts-noto-color-emoji"
# npm may come with a nodejs from outside Debian; Debian's npm is the fallback.
command -v npm >/dev/null || VMTX_PACKAGES="$VMTX_PACKAGES nodejs npm"

vmtx_missing_packages() {
    local missing=""
    for package in $VMTX_PACKAGES; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
            missing="$missing $package"
        fi
    done
    echo "$missing"
}

vmtx_install_packages() {
    local missing
    missing="$(vmtx_missing_packages)"
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing:$missing" >&2
        echo "Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y$missing" >&2
        exit 1
    fi
    echo "Installing$missing" >&2
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
}

# The browser driver of the vmtx view test: the npm package playwright-core,
# installed once into a cache outside the clone. Prints its folder.
VMTX_PLAYWRIGHT_VERSION=1.66.1
vmtx_install_playwright() {
    local cache="${XDG_CACHE_HOME:-$HOME/.cache}/vmtx/npm-browser"
    local package="$cache/node_modules/playwright-core"
    if [ "$(node -p "require('$package/package.json').version" 2>/dev/null)" != "$VMTX_PLAYWRIGHT_VERSION" ]; then
        echo "Installing playwright-core@$VMTX_PLAYWRIGHT_VERSION into $cache" >&2
        mkdir -p "$cache"
        npm install --prefix "$cache" --no-audit --no-fund --ignore-scripts --loglevel=error \
            "playwright-core@$VMTX_PLAYWRIGHT_VERSION" >/dev/null
    fi
    echo "$package"
}

# Configures and builds into build/ (warnings are errors under CI).
vmtx_build() {
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    local werror=OFF
    [ -n "${CI:-}" ] && werror=ON
    cmake -S "$root" -B "$root/build" -G Ninja -DVMTX_WERROR="$werror" >/dev/null
    ninja -C "$root/build"
}

# The npm packages the tests read DAWproject archives with (a second reader,
# written by others), installed into a cache outside the clone. Without npm
# or the registry the tests that need them are skipped; under CI they must
# be there.
VMTX_NPM_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/vmtx/npm"
VMTX_NPM_PACKAGES="@opendaw/lib-dawproject@0.0.77 @xmldom/xmldom@0.9.12"

vmtx_install_npm_packages() {
    local wanted=""
    for package in $VMTX_NPM_PACKAGES; do
        local name="${package%@*}" version="${package##*@}"
        if [ "$(node -p "require('$VMTX_NPM_CACHE/node_modules/$name/package.json').version" 2>/dev/null)" != "$version" ]; then
            wanted="$wanted $package"
        fi
    done
    [ -z "$wanted" ] && return 0
    echo "Installing$wanted into $VMTX_NPM_CACHE" >&2
    mkdir -p "$VMTX_NPM_CACHE"
    if ! npm install --prefix "$VMTX_NPM_CACHE" --save-exact --no-audit --no-fund --ignore-scripts --loglevel=error $wanted >/dev/null; then
        [ -n "${CI:-}" ] && return 1
        echo "Cannot install$wanted: the tests that read archives with them are skipped" >&2
    fi
}
