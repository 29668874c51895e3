#!/usr/bin/env bash
# The signed-in shell at rest, tab by tab: the application on a set-up device under a virtual X server,
# the teller signed in by keyboard (PIN 1111) and left alone for SETTLE seconds (default 12); then each
# rail tab is tapped in turn, left TAB_SETTLE seconds (default 3) and watched for WATCH seconds (default
# 6): the frames the window flushes a second (Qt's own painting log), the widgets drawn a second, the
# CPU it takes and its context switches a second (every thread, from /proc), and its resident memory
# after the sign-in and at the end of each tab's watch (the process's VmRSS). The painting log costs CPU
# of its own at every frame, so the application runs twice: once logging, for the frames and widgets,
# and once quiet, for the CPU and the switches. Builds the bench preset's
# targets; BIN_DIR=folder runs a kavro-cashier and activate_device kept from another build instead.
# IDLE_SCREEN=file.png keeps a picture of the last tab watched.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${BIN_DIR:-}" ]; then
  app_bin=$BIN_DIR/kavro-cashier
  activate_bin=$BIN_DIR/activate_device
else
  cmake --preset bench >/dev/null
  cmake --build --preset bench --target kavro-cashier activate_device >/dev/null
  app_bin=build/bench/src/app/kavro-cashier
  activate_bin=build/bench/bench/activate_device
fi
# Seconds for the sign-in screen to come up before the PIN is typed (a sanitizer build wants more).
start_wait=${START_WAIT:-5}
settle=${SETTLE:-12}
tab_settle=${TAB_SETTLE:-3}
watch=${WATCH:-6}
# The teller's rail at 1280 x 800: its tabs top to bottom, 74 apart.
tabs=(Sell Floor Queue Orders Till)
work=$(mktemp -d)
app=
xvfb=
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
hz=$(getconf CLK_TCK)

# One run of the application, signed in and left alone, each tab watched in turn: a line a tab with
# frames, widgets drawn, CPU ticks and context switches over the watch. $1: painting log on or off.
watch_tabs() {
  local logging=$1 run=$work/$1
  # The server picks a free display itself, so two runs at once never share one.
  Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$run.display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$run.display" ] && break; sleep 0.1; done
  local display=:$(head -n1 "$run.display")
  mkdir -p "$run/data/Kavro/Kavro Cashier"
  "$activate_bin" "$run/data/Kavro/Kavro Cashier/kavro.db"
  sleep 1
  DISPLAY=$display XDG_DATA_HOME="$run/data" XDG_CONFIG_HOME="$run/config" \
    QT_LOGGING_RULES="qt.widgets.painting=$logging" "$app_bin" 2>"$run.log" &
  app=$!
  sleep "$start_wait"
  DISPLAY=$display xdotool type --delay 120 1111
  DISPLAY=$display xdotool key Return
  sleep "$settle"
  # The process's own line counts the threads that have ended too (Qt's pool lets idle ones go).
  ticks() { awk '{ print $14 + $15 }' /proc/"$app"/stat; }
  rss() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' /proc/"$app"/status; }
  rss >"$run.signed_in"
  switches() { cat /proc/"$app"/task/*/status | awk '/ctxt_switches/ { s += $2 } END { print s }'; }
  flushes() { grep -c "Flushing QRegion" "$run.log" || true; }
  drawn() { grep -c "Drawing QRegion" "$run.log" || true; }
  for i in "${!tabs[@]}"; do
    DISPLAY=$display xdotool mousemove 44 $((110 + 74 * i)) click 1 mousemove 640 28
    sleep "$tab_settle"
    local t0 c0 f0 d0 t1 c1 f1 d1
    t0=$(ticks) c0=$(switches) f0=$(flushes) d0=$(drawn)
    sleep "$watch"
    t1=$(ticks) c1=$(switches) f1=$(flushes) d1=$(drawn)
    echo "$((f1 - f0)) $((d1 - d0)) $((t1 - t0)) $((c1 - c0)) $(rss)"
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
printf "%-7s %9s %11s %15s %7s %13s %9s\n" tab "frames/s" "widgets/s" "widgets/frame" CPU "switches/s" "RSS MiB"
paste -d' ' "$work/painted" "$work/quiet" | while read -r f d _ _ _ _ _ t c m; do
  awk -v tab="${tabs[0]}" -v f="$f" -v d="$d" -v t="$t" -v c="$c" -v m="$m" -v w="$watch" -v hz="$hz" \
    'BEGIN { printf "%-7s %9.1f %11.1f %15.1f %6.2f%% %13.0f %9s\n", tab, f / w, d / w, (f > 0 ? d / f : 0), 100 * t / hz / w, c / w, m }'
  tabs=("${tabs[@]:1}")
done
