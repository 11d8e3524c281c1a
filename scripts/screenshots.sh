#!/bin/sh
# Renders the main window on each tab, the about window and the progress window to
# docs/screenshots/*.png (offscreen, no display needed).
# Usage: scripts/screenshots.sh [build folder]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cmake --build "$build" --target zolvane-screenshots
QT_QPA_PLATFORM=offscreen "$build/bin/zolvane-screenshots" "$root/docs/screenshots"
