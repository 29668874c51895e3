#!/usr/bin/env bash
# The signed-in shell at rest, tab by tab: the application on a set-up device under a virtual X server,
# the teller signed in by keyboard (PIN 1111) and left alone for SETTLE seconds (default 10); then each
# rail tab is tapped in turn, left TAB_SETTLE seconds (default 7, so that an attention animation a tab
# starts when it shows has ended) and watched ROUNDS times (default 3) for WATCH seconds each (default
# 4): the frames the window flushes a second (Qt's own painting log), the widgets drawn a frame, the CPU
# it takes (every thread, those that start or end inside the watch included) as the median and the
# highest of its rounds, its context switches a second, and its resident memory after the sign-in and
# at the end of each tab's watch (the process's VmRSS). The CPU is perf's task clock, in nanoseconds;
# without perf it falls back to the process's line in /proc, in clock ticks (10 ms: 0.25 % of a 4 s
# watch), and says so. The painting log costs CPU of its own at every frame, so the application runs
# twice: once logging, for the frames and widgets, and once quiet, for the CPU and the switches.
# The demo branch's first online order arrives 2 minutes after the sign-in and slides its toast in: the
# defaults end the watches before it, and the script says when longer ones would not.
# Builds the bench preset's targets; BIN_DIR=folder runs a kavro-cashier and activate_device kept from
# another build instead (and the libsimcore.so beside them, when there is one). IDLE_SCREEN=file.png
# keeps a picture of the last tab watched. BRANCH=large runs it on the large branch (large_branch.h, seed
# BRANCH_SEED, 1 unless given) in place of the demo's.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${BIN_DIR:-}" ]; then
  app_bin=$BIN_DIR/kavro-cashier
  activate_bin=$BIN_DIR/activate_device
  # A kept build's own core library, not the one its link path names.
  if [ -e "$BIN_DIR/libsimcore.so" ]; then export LD_LIBRARY_PATH=$BIN_DIR${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}; fi
else
  cmake --preset bench >/dev/null
  cmake --build --preset bench --target kavro-cashier activate_device >/dev/null
  app_bin=build/bench/src/app/kavro-cashier
  activate_bin=build/bench/bench/activate_device
fi
# Seconds for the sign-in screen to come up before the PIN is typed (a sanitizer build wants more).
start_wait=${START_WAIT:-5}
settle=${SETTLE:-10}
tab_settle=${TAB_SETTLE:-7}
watch=${WATCH:-4}
rounds=${ROUNDS:-3}
# The teller's rail at 1280 x 800: its tabs top to bottom, 74 apart.
tabs=(Sell Floor Queue Orders Till)
span=$((settle + ${#tabs[@]} * (tab_settle + rounds * watch)))
if [ "$span" -ge 115 ]; then
  echo "idle.sh: the watches end ${span} s after the sign-in; the demo's first online order arrives at 120 s and its toast moves in the last ones" >&2
fi
work=$(mktemp -d)
app=
xvfb=
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
hz=$(getconf CLK_TCK)
if perf stat -e task-clock -- true >/dev/null 2>&1; then cpu_from=perf; else cpu_from=ticks; fi

# One run of the application, signed in and left alone, each tab watched in turn: a line a tab with
# frames and widgets drawn over its rounds, its context switches, then the CPU of each round in
# nanoseconds and the resident memory at the end. $1: painting log on or off.
watch_tabs() {
  local logging=$1 run=$work/$1
  # The server picks a free display itself, so two runs at once never share one.
  Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$run.display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$run.display" ] && break; sleep 0.1; done
  local display=:$(head -n1 "$run.display")
  mkdir -p "$run/data/Kavro/Kavro Cashier"
  if [ "${BRANCH:-demo}" = large ]; then
    "$activate_bin" "$run/data/Kavro/Kavro Cashier/kavro.db" --large "${BRANCH_SEED:-1}" >/dev/null
  else
    "$activate_bin" "$run/data/Kavro/Kavro Cashier/kavro.db"
  fi
  sleep 1
  DISPLAY=$display XDG_DATA_HOME="$run/data" XDG_CONFIG_HOME="$run/config" \
    QT_LOGGING_RULES="qt.widgets.painting=$logging" "$app_bin" 2>"$run.log" &
  app=$!
  sleep "$start_wait"
  DISPLAY=$display xdotool type --delay 120 1111
  DISPLAY=$display xdotool key Return
  sleep "$settle"
  rss() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' /proc/"$app"/status; }
  rss >"$run.signed_in"
  flushes() { grep -c "Flushing QRegion" "$run.log" || true; }
  drawn() { grep -c "Drawing QRegion" "$run.log" || true; }
  # One watch: "nanoseconds switches". perf counts every thread, those that start or end inside the
  # watch too; the process's own line in /proc keeps the time of ended threads but not their switches.
  watch_once() {
    if [ "$cpu_from" = perf ]; then
      perf stat -x, -e task-clock,context-switches -p "$app" -- sleep "$watch" 2>&1 >/dev/null |
        awk -F, '$1 ~ /not counted/ { $1 = 0 } # no thread of it ran at all
          $3 ~ /^task-clock/ { ns = $1 * ($2 == "msec" ? 1e6 : 1) } $3 ~ /^context-switches/ { c = $1 }
          END { printf "%.0f %d\n", ns, c }'
    else
      local t0 c0
      t0=$(awk '{ print $14 + $15 }' /proc/"$app"/stat)
      c0=$(cat /proc/"$app"/task/*/status | awk '/ctxt_switches/ { s += $2 } END { print s }')
      sleep "$watch"
      awk -v t0="$t0" -v hz="$hz" '{ printf "%.0f ", ($14 + $15 - t0) * 1e9 / hz }' /proc/"$app"/stat
      cat /proc/"$app"/task/*/status | awk -v c0="$c0" '/ctxt_switches/ { s += $2 } END { print s - c0 }'
    fi
  }
  for i in "${!tabs[@]}"; do
    DISPLAY=$display xdotool mousemove 44 $((110 + 74 * i)) click 1 mousemove 640 28
    sleep "$tab_settle"
    local f0 d0 cpu= switches=0 ns c
    f0=$(flushes) d0=$(drawn)
    for _ in $(seq "$rounds"); do
      read -r ns c < <(watch_once)
      cpu+=" $ns" switches=$((switches + c))
    done
    echo "$(($(flushes) - f0)) $(($(drawn) - d0)) $switches $(rss)$cpu"
  done
  if [ "$logging" = false ] && [ -n "${IDLE_SCREEN:-}" ]; then
    DISPLAY=$display xwd -root -silent | convert xwd:- "png:$IDLE_SCREEN"
  fi
  kill "$app" "$xvfb" 2>/dev/null || true
  wait "$app" "$xvfb" 2>/dev/null || true
  app= xvfb=
}

watch_tabs true >"$work/painted"
watch_tabs false >"$work/quiet"
echo "resident after the sign-in: $(cat "$work/false.signed_in") MiB"
echo "CPU: $([ "$cpu_from" = perf ] && echo "perf's task clock" || echo "/proc's clock ticks, $((1000 / hz)) ms each (no perf)"), $rounds watches of ${watch} s a tab"
printf "%-7s %9s %11s %15s %11s %8s %13s %9s\n" tab "frames/s" "widgets/s" "widgets/frame" "CPU median" "max" "switches/s" "RSS MiB"
# Frames and widgets from the logging run, the rest from the quiet one.
while read -r f d _ <&3 && read -r _ _ c m cpu <&4; do
  awk -v tab="${tabs[0]}" -v f="$f" -v d="$d" -v c="$c" -v m="$m" -v cpu="$cpu" -v w="$((watch * rounds))" -v watch="$watch" '
    BEGIN {
      n = split(cpu, ns, " ")
      for (i = 1; i <= n; i++) ns[i] += 0
      # Sorted by insertion: a handful of rounds.
      for (i = 2; i <= n; i++) for (j = i; j > 1 && ns[j - 1] > ns[j]; j--) { t = ns[j]; ns[j] = ns[j - 1]; ns[j - 1] = t }
      median = n % 2 ? ns[(n + 1) / 2] : (ns[n / 2] + ns[n / 2 + 1]) / 2
      printf "%-7s %9.1f %11.1f %15.1f %10.2f%% %7.2f%% %13.0f %9s\n", tab, f / w, d / w, (f > 0 ? d / f : 0),
        100 * median / 1e9 / watch, 100 * ns[n] / 1e9 / watch, c / w, m
    }'
  tabs=("${tabs[@]:1}")
done 3<"$work/painted" 4<"$work/quiet"
