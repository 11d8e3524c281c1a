#!/usr/bin/env bash
# Configures and builds the sanitizer build (ASan + UBSan, fuzz targets) into
# ./build-asan: the core, the command line, their tests and the fuzz targets, no windows.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1 -g1" \
    -DZOLVANE_WINDOWS=OFF -DZOLVANE_SANITIZE=ON -DZOLVANE_FUZZ=ON
