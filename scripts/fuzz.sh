#!/usr/bin/env bash
# Fuzzes the PDF inspection, the signature verifier and the signer's PDF reading with
# libFuzzer (the sanitizer build, ./build-asan, is built when missing).
# Usage: bash scripts/fuzz.sh [SECONDS per target, default 60]
#        bash scripts/fuzz.sh --runs N      (a bounded run of N inputs per target)
# Seeds are made on the spot by build-asan/fuzz/fuzz_seeds; inputs found are kept in
# build-asan/fuzz-corpus/<target>/, crashing ones in build-asan/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
limit=(-max_total_time="${1:-60}")
if [ "${1:-}" = "--runs" ]; then limit=(-runs="${2:?}"); fi

if [ ! -x build-asan/bin/fuzz_seeds ]; then bash scripts/build-asan.sh; fi
source scripts/sanitizer-env.sh

seeds=build-asan/fuzz-corpus/seeds
rm -rf "$seeds"
build-asan/bin/fuzz_seeds "$seeds"
mkdir -p build-asan/fuzz-artifacts
for target in fuzz_PdfInspection fuzz_SignatureVerifier fuzz_SigningDocument; do
    corpus="build-asan/fuzz-corpus/$target"
    mkdir -p "$corpus"
    echo "== $target"
    log="build-asan/fuzz-artifacts/$target.log"
    if ! "build-asan/bin/$target" "${limit[@]}" -max_len=65536 -timeout=30 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="build-asan/fuzz-artifacts/$target-" \
        "$corpus" "$seeds" >"$log" 2>&1; then
        tail -n 80 "$log"
        echo "$target falhou (registro completo: $log)"
        exit 1
    fi
    grep -E "^(Done|stat::number_of_executed_units)" "$log" || true
done
