#!/usr/bin/env bash
# The demo branch and the large one side by side in one run: branch_bench on each in turns, ROUNDS times
# (default 2: demo, large, demo, large), then a line a figure with the two medians of the rounds, the
# large one's ratio and whether it holds: within 1.2× of the demo's, or within 16 ms of it where the
# demo's is a few milliseconds; the resident memory within 20 MiB of the demo's. Extra arguments go to
# branch_bench (--benchmark_filter=...). Builds the bench preset's targets; BIN_DIR=folder runs a
# branch_bench (and its activate_device) kept from another build.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${BIN_DIR:-}" ]; then
  bench_bin=$BIN_DIR/branch_bench
else
  cmake --preset bench >/dev/null
  cmake --build --preset bench --target branch_bench activate_device >/dev/null
  bench_bin=build/bench/bench/branch_bench
fi
rounds=${ROUNDS:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for round in $(seq "$rounds"); do
  for branch in demo large; do
    echo "round $round, $branch branch ($(cut -d' ' -f1-3 /proc/loadavg) load)" >&2
    BRANCH=$branch "$bench_bin" --benchmark_format=json --benchmark_out="$work/$branch.$round.json" \
      --benchmark_out_format=json "$@" >/dev/null 2>"$work/$branch.$round.log" ||
      { cat "$work/$branch.$round.log" >&2; exit 1; }
  done
done
grep -h -A1 '^branch: ' "$work"/*.1.log >&2 || true
python3 - "$work" "$rounds" <<'EOF'
import json, os, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
runs = {b: [json.load(open(os.path.join(work, f"{b}.{r}.json"))) for r in range(1, rounds + 1)] for b in ("demo", "large")}
failed = False
def figures(run):
    out = {}
    for b in run["benchmarks"]:
        name = b["name"].split("/")[0].removeprefix("BM_")
        if "error_message" in b:
            out[name] = {"error": b["error_message"]}
            continue
        out[name] = {k: v for k, v in b.items() if isinstance(v, (int, float))}
    return out
per = {b: [figures(r) for r in rs] for b, rs in runs.items()}
names = list(per["demo"][0].keys())
print(f"{'figure':44} {'demo':>10} {'large':>10} {'ratio':>7}  holds")
for name in names:
    keys = [k for k in ("wall_p50_ms", "wall_p95_ms", "ui_cpu_p50_ms", "rss_mib") if k in per["demo"][0].get(name, {})]
    keys += sorted(k for k in per["demo"][0].get(name, {}) if k.startswith("rss_") and k != "rss_mib")
    for b in ("demo", "large"):
        for r in per[b]:
            if "error" in r.get(name, {}):
                print(f"{name}: {b}: {r[name]['error']}")
                failed = True
    for k in keys:
        try:
            d = statistics.median(r[name][k] for r in per["demo"])
            l = statistics.median(r[name][k] for r in per["large"])
        except KeyError:
            continue
        if k.startswith("rss"):
            holds = l <= d + 20
        elif k.startswith("wall"):
            holds = l <= 1.2 * d or l <= d + 16
        else:
            holds = None
        unit = "MiB" if k.startswith("rss") else "ms"
        mark = "" if holds is None else ("yes" if holds else "NO")
        print(f"{name + ' ' + k + ' (' + unit + ')':44} {d:10.1f} {l:10.1f} {l / d if d else 0:7.2f}  {mark}")
sys.exit(1 if failed else 0)
EOF
