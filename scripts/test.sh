#!/usr/bin/env bash
# Installs what is missing, builds the test preset (debug, ASan + UBSan) and runs the whole suite.
# Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev -j "$(nproc)" "$@"
