#!/usr/bin/env bash
# Measures the two build figures the project watches, on the dev preset (sanitizers, warnings as
# errors) without ccache:
#   clean        a build from an empty build folder (configuring not counted)
#   incremental  the rebuild after a change to one source of src/design_system/ (compile and relink)
# Usage: scripts/build-times.sh [--incremental-only] [cores]    cores: a taskset list, default 0,1
# The job count is the number of cores given. Wipes build/dev unless --incremental-only.
set -euo pipefail
cd "$(dirname "$0")/.."

clean=1
if [ "${1:-}" = "--incremental-only" ]; then clean=0; shift; fi
cores="${1:-0,1}"
jobs=$(taskset -c "$cores" nproc)
export CCACHE_DISABLE=1

build() { taskset -c "$cores" cmake --build --preset dev -j"$jobs" >/tmp/kavro-build-times.log 2>&1 ||
  { tail -30 /tmp/kavro-build-times.log; exit 1; }; }
seconds() { local start=$1; echo "$(date +%s.%N) - $start" | bc | xargs printf '%.1f'; }

if [ "$clean" = 1 ]; then
  rm -rf build/dev
  cmake --preset dev >/dev/null
  start=$(date +%s.%N)
  build
  echo "clean build, $jobs jobs on cores $cores: $(seconds "$start") s"
else
  build
fi

# The change: a new modification time on one design-system source, as an edit gives it.
touch src/design_system/button.cpp
start=$(date +%s.%N)
build
echo "one design_system .cpp changed, rebuilt and relinked: $(seconds "$start") s"
