#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds Zolvane and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
bash scripts/test-deps-npm.sh
bash scripts/build.sh
# The Debian package, from the build above, checked as it would be installed.
bash scripts/check-package.sh "$(bash scripts/package.sh)"
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 900

# --- Sanitizer build (ASan + UBSan) of the core, the command line and their tests, ---
# --- and a bounded fuzz run of each fuzz target: only after the suite above has passed.   ---
cd ..
bash scripts/sanitize.sh
