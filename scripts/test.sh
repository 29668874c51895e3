#!/usr/bin/env bash
# Installs what is missing, builds the test preset (debug, ASan + UBSan) and runs the whole suite.
# Extra arguments go to ctest (`-R core_bridge`). Ends with the totals of the tests that ran and the
# names of those that failed; the exit status is CTest's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
# The test binaries write their reports here; last run's would stand in for a binary that crashed.
reports=build/dev/test-reports
rm -rf "$reports" && mkdir -p "$reports"
status=0
ctest --preset dev -j "$(nproc)" --output-junit "$PWD/$reports/ctest.xml" "$@" || status=$?
cmake -DBUILD_DIR=build/dev -DJUNIT="$reports/ctest.xml" -P scripts/test_totals.cmake
exit "$status"
