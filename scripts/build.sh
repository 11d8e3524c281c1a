#!/usr/bin/env bash
# Configures and builds Zolvane. Without arguments: ./build, Release with debug info.
# Usage: bash scripts/build.sh [build folder] [further CMake options]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
options=("$@")
[ ${#options[@]} -gt 0 ] || options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Paths below the checkout count as relative, so another checkout reuses the cache.
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
cmake -S . -B "$dir" -G Ninja "${options[@]}" "${launcher[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
