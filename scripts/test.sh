#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
# The DAWproject tests run a second reader under Node; under CI it must run.
if ! command -v npm >/dev/null && [ -n "${CI:-}" ]; then VMTX_PACKAGES="$VMTX_PACKAGES nodejs npm"; fi
vmtx_install_packages
if command -v npm >/dev/null; then
    vmtx_install_npm_packages
else
    echo "npm is missing: the tests that read DAWproject archives with a second reader are skipped" >&2
fi
vmtx_build
ctest --test-dir build --output-on-failure -j"$(nproc)"
