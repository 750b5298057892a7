#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the vmtx command (showing
# the build's progress), round-trips the sample session through the plug-in
# and shows what it holds. The round trip goes to a temporary folder that is
# removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
vmtx_install_packages
vmtx_build
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
out="$scratch/roundtrip.vmtx"
build/bin/vmtx roundtrip examples/session.vmtx "$out"
echo "Round-tripped examples/session.vmtx to a temporary file:"
build/bin/vmtx info "$out"
