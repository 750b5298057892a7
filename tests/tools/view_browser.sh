#!/usr/bin/env bash
# Opens the pages of vmtx view in headless Chromium: view_browser_test.js,
# with playwright-core from the cache (installed there when missing).
# Arguments: the vmtx executable, a scratch folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/deps.sh"
playwright="$(vmtx_install_playwright)"
exec node "$here/view_browser_test.js" "$playwright" "$1" "$here/../../examples/session.vmtx" "$2"
