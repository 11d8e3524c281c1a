#!/usr/bin/env bash
# The sanitizer build: the core, the command line and their tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer into ./build-asan (the windows are left out),
# their tests run there, then a bounded run of each fuzz target from the same build.
# Usage: bash scripts/sanitize.sh [fuzz runs per target, default 2000]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-2000}"

bash scripts/build-asan.sh
source scripts/sanitizer-env.sh

QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure -j "$(nproc)" \
    --timeout 1800
bash scripts/fuzz.sh --runs "$runs"
