#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer on) into build-fuzz/ and runs each for SECONDS
# (default 60), all at once. The corpora grow in build-fuzz/corpus/ from one
# run to the next; findings land in build-fuzz/findings/ and fail the run.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
source scripts/deps.sh
VMTX_PACKAGES="$VMTX_PACKAGES clang-14 libclang-rt-14-dev"
vmtx_install_packages
out=build-fuzz
werror=OFF
[ -n "${CI:-}" ] && werror=ON
CC=clang-14 CXX=clang++-14 cmake -S . -B "$out" -G Ninja -DVMTX_FUZZ=ON -DVMTX_SANITIZE=ON -DVMTX_TESTS=OFF \
    -DVMTX_WERROR="$werror" >/dev/null
ninja -C "$out" vmtx_fuzz_import vmtx_fuzz_round_trip vmtx_fuzz_values

# target, its seed folders, its longest input.
targets=(
    "import fuzz/seeds:examples 65536"
    "round_trip fuzz/seeds:examples 65536"
    "values fuzz/value-seeds 4096"
)
mkdir -p "$out/findings"
pids=()
for entry in "${targets[@]}"; do
    read -r target seeds longest <<<"$entry"
    mkdir -p "$out/corpus/$target"
    # The run's own folder: libFuzzer leaves its logs where it starts.
    (cd "$out" && exec "bin/vmtx_fuzz_$target" -max_total_time="$seconds" -max_len="$longest" \
        -dict=../fuzz/session.dict -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="findings/$target-" "corpus/$target" $(for s in ${seeds//:/ }; do echo "../$s"; done)) \
        >"$out/fuzz-$target.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    read -r target _ <<<"${targets[$i]}"
    if wait "${pids[$i]}"; then
        echo "$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$out/fuzz-$target.log" | tail -n 1)"
    else
        failed=1
        echo "$target: FOUND A FAULT (log $out/fuzz-$target.log, input in $out/findings/)" >&2
        grep -v '^#' "$out/fuzz-$target.log" | tail -n 40 >&2
    fi
done
exit "$failed"
