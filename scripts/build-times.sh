#!/usr/bin/env bash
# Measures the two build figures the project watches, on the dev preset (sanitizers, warnings as
# errors) without ccache:
#   clean        a build from an empty build folder (configuring not counted)
#   incremental  the rebuild after a change to one source of src/design_system/ (compile and relink)
#   state header the rebuild after a change to each application-wide state header (STATE_HEADERS, by
#                default every header of src/app_core/ that holds one piece of shared state), with the
#                objects it recompiled and the libraries and binaries it relinked
# Usage: scripts/build-times.sh [--incremental-only] [cores]    cores: a taskset list, default 0,1
# The job count is the number of cores given. Wipes build/dev unless --incremental-only.
set -euo pipefail
cd "$(dirname "$0")/.."

clean=1
if [ "${1:-}" = "--incremental-only" ]; then clean=0; shift; fi
cores="${1:-0,1}"
jobs=$(taskset -c "$cores" nproc)
export CCACHE_DISABLE=1

# Prints "wall s, CPU s" of one build: on a loaded machine the CPU time (user + system of the compilers
# and linkers) over the job count says what free cores would have taken.
build() {
  local TIMEFORMAT='%R %U %S' times
  times=$( { time taskset -c "$cores" cmake --build --preset dev -j"$jobs" >build/build-times.log 2>&1; } 2>&1) ||
    { tail -30 build/build-times.log >&2; exit 1; }
  read -r wall user sys <<<"$times"
  printf '%.1f s (CPU %.1f s)' "$wall" "$(echo "$user + $sys" | bc)"
}

# Prints what the last build did, from ninja's output: "N objects, M links".
steps() {
  local objects links
  objects=$(grep -c 'Building CXX object' build/build-times.log || true)
  links=$(grep -c 'Linking CXX' build/build-times.log || true)
  printf '%s objects, %s links' "$objects" "$links"
}

if [ "$clean" = 1 ]; then
  rm -rf build/dev
  cmake --preset dev >/dev/null
  result=$(build)
  echo "clean build, $jobs jobs on cores $cores: $result"
else
  build >/dev/null
fi

# The change: a new modification time on one design-system source, as an edit gives it.
touch src/design_system/button.cpp
result=$(build)
echo "one design_system .cpp changed, rebuilt and relinked: $result, $(steps)"

# The change: one application-wide state header at a time.
default_headers="locale_state appearance_state reauth_request realtime_signals alert_signal device_reset
kitchen_routing dine_in"
for header in ${STATE_HEADERS:-$(printf 'src/app_core/%s.h ' $default_headers)}; do
  touch "$header"
  result=$(build)
  echo "$header changed, rebuilt and relinked: $result, $(steps)"
done
