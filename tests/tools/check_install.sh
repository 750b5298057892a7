#!/bin/sh
# Installs the build into a scratch prefix, puts vmtx on PATH through a
# symbolic link as the README says, and runs commands that need the plug-in
# and the schema from there, away from the build folder.
set -eu
build="$1"
examples="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for file in bin/vmtx bin/VmtxNative.vspl share/vmtx/vmtx.xsd; do
  test -f "$scratch/prefix/$file" || { echo "not installed: $file"; exit 1; }
done
mkdir "$scratch/path"
ln -s "$scratch/prefix/bin/vmtx" "$scratch/path/vmtx"
cd "$scratch"
PATH="$scratch/path:$PATH"
vmtx --version >/dev/null
vmtx info "$examples/session.vmtx" >/dev/null
# The schema from share/vmtx/: without it check cannot validate.
vmtx check "$examples/session.vmtx" >/dev/null
vmtx roundtrip "$examples/session.vmtx" "$scratch/copy.vmtx" >/dev/null
vmtx diff "$examples/session.vmtx" "$scratch/copy.vmtx"
