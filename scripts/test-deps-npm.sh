#!/usr/bin/env bash
# npm packages used by the tests as independent PDF signers (installed into tests/node_modules).
set -euo pipefail
cd "$(dirname "$0")/../tests"
if [ -f package.json ] && [ ! -d node_modules ]; then
    npm install --no-audit --no-fund --silent
fi
