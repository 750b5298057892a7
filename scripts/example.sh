#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the vmtx command, round-trips
# the sample session through the plug-in and shows what it holds.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
vmtx_install_packages
vmtx_build >/dev/null
out="$(mktemp -d)/roundtrip.vmtx"
build/bin/vmtx roundtrip examples/session.vmtx "$out"
echo "Round-tripped examples/session.vmtx to $out"
build/bin/vmtx info "$out"
