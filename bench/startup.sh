#!/usr/bin/env bash
# Start-up side by side in one run: the time from starting a process to its first painted frame, for a
# bare Qt window (bare_window), the same window with the bundled faces and two lines of text (the least
# a screen with text costs), and for the application (--startup-probe: the first frame that draws the
# screen the boot leads to) on a new device (the set-up screen) and on a set-up device (the sign-in
# screen), each started RUNS times in turn (default 15) after one warm-up start. Prints the median of
# each and its ratio to the bare window's. BEFORE_BIN=path/to/kavro-cashier (built elsewhere, with the
# same probe) adds its two starts to the same rounds.
# Each start begins once the one before it has ended and the machine has settled (STARTUP_SETTLE
# seconds, default 0.1): a process still exiting, and the display server still letting it go, slow the
# next start by 10 to 40 ms, most of all the short ones, so the order of the rounds decided the ratios.
# STARTUP_OVERLAP=1 times them as they were timed up to 2026-12-17, each start as soon as the one before
# it had printed its line.
# Builds the bench preset's targets it needs; without a display it runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${STARTUP_UNDER_XVFB:-}" ]; then
  exec env STARTUP_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi
cmake --preset bench >/dev/null
cmake --build --preset bench --target kavro-cashier bare_window activate_device >/dev/null
bin=build/bench
runs=${RUNS:-15}
settle=${STARTUP_SETTLE:-0.1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A data folder of its own per device: a new one, and one set up with the demo code.
fresh="$work/fresh"
ready="$work/ready"
mkdir -p "$ready/data/Kavro/Kavro Cashier" "$fresh"
"$bin/bench/activate_device" "$ready/data/Kavro/Kavro Cashier/kavro.db"

# Milliseconds from the start to the line "first frame" (the process quits on its own after it).
# A start that prints no first frame ends the run with what it said on its error output.
first_frame() {
  local start end pid fd line=
  start=$(date +%s%N)
  exec {fd}< <("$@" 2>"$work/errors")
  pid=$!
  read -r -u "$fd" line || true
  end=$(date +%s%N)
  exec {fd}<&-
  if [ -z "${STARTUP_OVERLAP:-}" ]; then
    wait "$pid" 2>/dev/null || true
    sleep "$settle"
  fi
  if [ "$line" != "first frame" ]; then
    echo "no first frame from $*:" >&2
    cat "$work/errors" >&2
    exit 1
  fi
  echo $(((end - start) / 1000))
}
app_in() {
  local folder=$1 app=${2:-$bin/src/app/kavro-cashier}
  rm -rf "$folder/config"
  XDG_DATA_HOME="$folder/data" XDG_CONFIG_HOME="$folder/config" "$app" --startup-probe
}
bare() { "$bin/bench/bare_window"; }
text_window() { "$bin/bench/bare_window" --text assets/fonts; }
# A new device stays new: its database is made again before each start.
new_device() { rm -rf "$fresh"; mkdir -p "$fresh"; app_in "$fresh" "$@"; }
signin() { app_in "$ready" "$@"; }
new_device_before() { new_device "$BEFORE_BIN"; }
signin_before() { signin "$BEFORE_BIN"; }
starts="bare text_window new_device signin"
[ -n "${BEFORE_BIN:-}" ] && starts="$starts new_device_before signin_before"

median() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000 }'; }

for what in $starts; do first_frame "$what" >/dev/null; done
for what in $starts; do : >"$work/$what"; done
for _ in $(seq "$runs"); do
  for what in $starts; do first_frame "$what" >>"$work/$what"; done
done
bare_ms=$(median <"$work/bare")
printf '%-36s %8s ms\n' "bare Qt window" "$bare_ms"
for what in $starts; do
  [ "$what" = bare ] && continue
  ms=$(median <"$work/$what")
  case $what in
    text_window) label="bare window with text" ;;
    new_device) label="device set-up (new device)" ;;
    signin) label="sign-in (set-up device)" ;;
    new_device_before) label="device set-up (new device), before" ;;
    signin_before) label="sign-in (set-up device), before" ;;
  esac
  printf '%-36s %8s ms  %sx\n' "$label" "$ms" "$(awk -v a="$ms" -v b="$bare_ms" 'BEGIN { printf "%.2f", a / b }')"
done
