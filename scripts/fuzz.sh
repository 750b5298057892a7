#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer on) and runs them all at once.
#   scripts/fuzz.sh [SECONDS]   each fuzzer for SECONDS (default 60), one process
#                               each, in build-fuzz/; the corpora grow in
#                               build-fuzz/corpus/ and a finding fails the run
#   scripts/fuzz.sh --long HOURS
#                               all fuzzers for HOURS on VMTX_FUZZ_JOBS processes
#                               in all (default: every core), in build-fuzz-long/,
#                               going on past findings; the corpora are kept in
#                               ${XDG_CACHE_HOME:-~/.cache}/vmtx/fuzz-corpus/ from
#                               one run to the next; a summary ends the run
set -euo pipefail
cd "$(dirname "$0")/.."
long=""
if [ "${1:-}" = --long ]; then
    long="${2:?scripts/fuzz.sh --long HOURS}"
    seconds="$(awk -v hours="$long" 'BEGIN { printf "%d", hours * 3600 }')"
    out=build-fuzz-long
    corpus="${XDG_CACHE_HOME:-$HOME/.cache}/vmtx/fuzz-corpus"
else
    seconds="${1:-60}"
    out=build-fuzz
    corpus="$PWD/$out/corpus"
fi
source scripts/deps.sh
VMTX_PACKAGES="$VMTX_PACKAGES clang-14 libclang-rt-14-dev"
vmtx_install_packages
werror=OFF
[ -n "${CI:-}" ] && werror=ON
CC=clang-14 CXX=clang++-14 cmake -S . -B "$out" -G Ninja -DVMTX_FUZZ=ON -DVMTX_SANITIZE=ON -DVMTX_TESTS=OFF \
    -DVMTX_WERROR="$werror" >/dev/null
ninja -C "$out" vmtx_fuzz_import vmtx_fuzz_round_trip vmtx_fuzz_values

# Limits from the reader's bounds for an input of 64 KB: the XML library may
# hold 33 MB, and entities, attribute defaults and namespace names may add
# 1.5 million characters (3 MB) to what the import keeps. An input that needs
# an allocation of 256 MB or a process of 1 GB has passed a bound: a finding.
malloc_mb=256
rss_mb=1024
# target, its seed folders, its longest input, its share of the processes.
targets=(
    "import fuzz/seeds:examples 65536 2"
    "round_trip fuzz/seeds:examples 65536 3"
    "values fuzz/value-seeds 4096 1"
)
jobs="${VMTX_FUZZ_JOBS:-$(nproc)}"
root="$PWD"
mkdir -p "$out/findings"
pids=()
for entry in "${targets[@]}"; do
    read -r target seeds longest share <<<"$entry"
    mkdir -p "$corpus/$target"
    options=(-max_total_time="$seconds" -max_len="$longest" -dict="$root/fuzz/session.dict" -timeout=10
        -rss_limit_mb="$rss_mb" -malloc_limit_mb="$malloc_mb" -print_final_stats=1 -artifact_prefix="findings/$target-")
    if [ -n "$long" ]; then
        # Forked workers, each started again after a finding: the run goes on.
        workers=$((jobs * share / 6))
        [ "$workers" -ge 1 ] || workers=1
        options+=(-fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    fi
    # The run's own folder: libFuzzer leaves its logs where it starts.
    (cd "$out" && exec "bin/vmtx_fuzz_$target" "${options[@]}" "$corpus/$target" \
        $(for s in ${seeds//:/ }; do echo "$root/$s"; done)) >"$out/fuzz-$target.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    read -r target _ <<<"${targets[$i]}"
    log="$out/fuzz-$target.log"
    status=0
    wait "${pids[$i]}" || status=$?
    if [ -n "$long" ]; then
        # The last status line: executions, coverage (edges and features), corpus, findings.
        echo "$target: $(grep -E '^#[0-9]+: cov: ' "$log" | tail -n 1)"
        if [ "$status" != 0 ] || compgen -G "$out/findings/$target-*" >/dev/null; then failed=1; fi
    elif [ "$status" = 0 ]; then
        echo "$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)"
    else
        failed=1
        echo "$target: FOUND A FAULT (log $log, input in $out/findings/)" >&2
        grep -v '^#' "$log" | tail -n 40 >&2
    fi
done
if [ -n "$long" ]; then
    echo "corpora: $corpus"
    echo "findings in $out/findings/: $(ls "$out/findings" | wc -l)"
    ls -l "$out/findings"
fi
exit "$failed"
