#!/usr/bin/env bash
# The test suite's wall time and its CPU (user + system of every test process, which the machine's
# load hardly moves), with the load average before and after:
#   bash bench/suite_time.sh -j8                    the dev tree's suite
#   bash bench/suite_time.sh -j3 --dir DIR          the suite of another tree (a copy of an older one)
# The dev test preset's environment is used either way; other arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build/dev
args=()
while (($#)); do
  if [[ $1 == --dir ]]; then
    dir=$2
    shift 2
  else
    args+=("$1")
    shift
  fi
done

# The preset's environment, with ${sourceDir} as this checkout.
while IFS= read -r line; do export "${line?}"; done < <(python3 - "$PWD" <<'EOF'
import json, sys
for preset in json.load(open("CMakePresets.json"))["testPresets"]:
    if preset["name"] == "dev":
        for key, value in preset.get("environment", {}).items():
            print(f"{key}={value.replace('${sourceDir}', sys.argv[1])}")
EOF
)

times=$(mktemp)
trap 'rm -f "$times"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
status=0
/usr/bin/time -f '%e %U %S' -o "$times" ctest --test-dir "$dir" --timeout 300 --output-on-failure "${args[@]}" \
  | tail -n 3 || status=$?
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
read -r wall user sys < <(tail -n 1 "$times")
echo "wall ${wall} s; CPU $(python3 -c "print(round($user + $sys))") s (user ${user}, system ${sys});" \
  "load average ${load_before} before, ${load_after} after"
exit "$status"
