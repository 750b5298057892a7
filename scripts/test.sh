#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
vmtx_install_packages
vmtx_install_playwright >/dev/null
vmtx_install_npm_packages
vmtx_build
ctest --test-dir build --output-on-failure -j"$(nproc)"
