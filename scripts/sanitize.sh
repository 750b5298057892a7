#!/usr/bin/env bash
# Builds everything with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ and runs the whole test
# suite there. Installs the Debian packages it needs when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
vmtx_install_packages
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B build-sanitize -G Ninja -DVMTX_WERROR="$werror" -DVMTX_SANITIZE=ON >/dev/null
ninja -C build-sanitize
# Every finding ends the test that hit it, with a stack.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"
