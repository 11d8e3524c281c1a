#!/usr/bin/env bash
# Builds the Debian package from the normal build (./build, made by scripts/build.sh when
# missing) into build/package/zolvane_<version>-<release>_<arch>.deb and prints its path.
# Usage: scripts/package.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    bash scripts/build.sh
fi
cmake --build "$build" -j "$(nproc)" --target zolvane zolvane-cli zolvane_packaging >/dev/null
rm -f "$build"/package/zolvane_*.deb
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! (cd "$build" && cpack -G DEB >"$log" 2>&1); then
    cat "$log" >&2
    exit 1
fi
ls "$build"/package/zolvane_*.deb
