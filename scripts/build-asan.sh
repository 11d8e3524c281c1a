#!/usr/bin/env bash
# Configures and builds the sanitizer build (ASan + UBSan, fuzz targets) into
# ./build-asan: the core, the command line, their tests and the fuzz targets, no windows.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Paths below the checkout count as relative, so another checkout reuses the cache.
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE= \
    -DCMAKE_CXX_FLAGS="-O1 -g1" -DZOLVANE_WINDOWS=OFF -DZOLVANE_SANITIZE=ON \
    -DZOLVANE_FUZZ=ON \
    "${launcher[@]}" >/dev/null
cmake --build build-asan -j "$(nproc)"
