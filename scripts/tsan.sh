#!/usr/bin/env bash
# Builds the tsan preset (debug, ThreadSanitizer) and runs simcore's and the core bridge's tests under
# it. Fails when a test fails and when ThreadSanitizer reports anything (a race, a lock-order
# inversion), even in a test that passed. Extra arguments go to ctest (`-R simcore`).
# KAVRO_JOBS caps the build's parallel jobs (3 by default: a ThreadSanitizer compile is heavy).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "${KAVRO_JOBS:-3}" --target kavro_simcore_tests kavro_core_bridge_tests
log=build/tsan/tsan-tests.log
# A report makes the binary exit with TSAN_OPTIONS' exitcode (see the preset), failing its test; the
# log is read as well, so that nothing reported goes unseen.
set +e
ctest --preset tsan -R '^(simcore\.shard[0-9]+|core_bridge)$' --output-on-failure "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
reports=$(grep -c "WARNING: ThreadSanitizer" "$log" || true)
if [ "$reports" -gt 0 ]; then
  echo "ThreadSanitizer: $reports report(s), see $log" >&2
  grep "WARNING: ThreadSanitizer" "$log" | sort | uniq -c >&2
  status=1
else
  echo "ThreadSanitizer: no report"
fi
exit "$status"
