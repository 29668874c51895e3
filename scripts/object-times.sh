#!/usr/bin/env bash
# The cost of a cold build object by object: builds a preset (default dev) from an empty folder of its
# own, without ccache, each compile timed as CPU seconds (user + system), which the load of other
# builds moves far less than wall time. Prints the objects by cost, the sum by folder of the source
# tree and the whole build's CPU and wall time, with the load average.
# Usage: scripts/object-times.sh [--preset NAME] [--jobs N] [--top N] [--keep]
#   --keep   leaves the build folder (build/times-<preset>) in place
set -euo pipefail
cd "$(dirname "$0")/.."

preset=dev jobs=3 top=40 keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --preset) preset="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    --top) top="$2"; shift ;;
    --keep) keep=1 ;;
    *) echo "object-times.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

dir=build/times-$preset
times=$PWD/$dir.times
rm -rf "$dir" "$times"
# The timer stands where ccache would: CMake puts it before each compile command.
cmake --preset "$preset" -B "$dir" -DCCACHE_PROGRAM="$PWD/scripts/timed-compile.sh" >/dev/null
echo "load before: $(cat /proc/loadavg)"
TIMEFORMAT='%R %U %S'
export KAVRO_OBJECT_TIMES=$times
whole=$( { time cmake --build "$dir" -j"$jobs" >"$dir.log" 2>&1; } 2>&1) || { tail -30 "$dir.log" >&2; exit 1; }
echo "load after: $(cat /proc/loadavg)"
read -r wall user sys <<<"$whole"
printf 'whole build, %s jobs: %.0f s wall, CPU %.0f s (user %.0f + system %.0f)\n' \
  "$jobs" "$wall" "$(echo "$user + $sys" | bc)" "$user" "$sys"

# Each line of the timer: "user system object"; the object's path names its source under the folder.
awk -v root="$PWD/$dir/" 'NF == 3 { o = $3; sub(root, "", o); sub("CMakeFiles/[^/]*\\.dir/", "", o); print $1 + $2, o }' \
  "$times" | sort -rn >"$dir.objects"
printf 'objects: %s, CPU %.0f s\n' "$(wc -l <"$dir.objects")" "$(awk '{ s += $1 } END { print s }' "$dir.objects")"
echo
echo "| CPU s | object |"
echo "|---:|---|"
head -n "$top" "$dir.objects" | awk '{ printf "| %.1f | `%s` |\n", $1, $2 }'
echo
echo "| CPU s | objects | folder |"
echo "|---:|---:|---|"
awk '{ n = split($2, p, "/"); f = (n > 2 ? p[1] "/" p[2] : p[1]); s[f] += $1; c[f]++ }
     END { for (f in s) printf "%.0f %d %s\n", s[f], c[f], f }' "$dir.objects" |
  sort -rn | awk '{ printf "| %d | %d | `%s` |\n", $1, $2, $3 }'
[ "$keep" = 1 ] || rm -rf "$dir"
