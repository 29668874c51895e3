#!/usr/bin/env bash
# The signed-in shell at rest: the application on a set-up device under a virtual X server, the teller
# signed in by keyboard (PIN 1111), then left alone. After SETTLE seconds (default 8) it is watched for
# WATCH seconds (default 10): the frames the window flushes a second (Qt's own painting log), the CPU it
# takes and its context switches a second (every thread, from /proc). Builds the bench preset's targets.
# IDLE_SCREEN=file.png keeps a picture of what was watched.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench --target kavro-cashier activate_device >/dev/null
bin=build/bench
settle=${SETTLE:-8}
watch=${WATCH:-10}
work=$(mktemp -d)
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$app" "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/data/Kavro/Kavro Cashier"
"$bin/bench/activate_device" "$work/data/Kavro/Kavro Cashier/kavro.db"
sleep 1
DISPLAY=$display XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  QT_LOGGING_RULES="qt.widgets.painting=true" "$bin/src/app/kavro-cashier" 2>"$work/log" &
app=$!
sleep 5
DISPLAY=$display xdotool type --delay 120 1111
DISPLAY=$display xdotool key Return
sleep "$settle"

ticks() { cat /proc/"$app"/task/*/stat | awk '{ s += $14 + $15 } END { print s }'; }
switches() { cat /proc/"$app"/task/*/status | awk '/ctxt_switches/ { s += $2 } END { print s }'; }
flushes() { grep -c "Flushing QRegion" "$work/log" || true; }
drawn() { grep -c "Drawing QRegion" "$work/log" || true; }
t0=$(ticks) c0=$(switches) f0=$(flushes) d0=$(drawn)
sleep "$watch"
t1=$(ticks) c1=$(switches) f1=$(flushes) d1=$(drawn)
hz=$(getconf CLK_TCK)
awk -v f=$((f1 - f0)) -v d=$((d1 - d0)) -v t=$((t1 - t0)) -v c=$((c1 - c0)) -v w="$watch" -v hz="$hz" 'BEGIN {
  printf "frames flushed a second   %.1f\nwidgets drawn a second    %.1f\nCPU                       %.2f %%\ncontext switches a second %.0f\n", f / w, d / w, 100 * t / hz / w, c / w
}'
if [ -n "${IDLE_SCREEN:-}" ]; then DISPLAY=$display xwd -root -silent | convert xwd:- "png:$IDLE_SCREEN"; fi
