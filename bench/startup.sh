#!/usr/bin/env bash
# Start-up side by side in one run: the time from starting a process to its first frame on the screen,
# for a bare Qt window (bare_window: one label in the platform's default font), the same window empty
# (the anchor of the figures before 2026-12-17), the window with the bundled faces and two lines of text
# (the least a screen with the application's faces costs), and the application on a new device (the
# set-up screen) and on a set-up device (the sign-in screen), each started RUNS times in turn (default
# 15) after one warm-up start. Prints the median of each and its ratio to the bare window's.
# BEFORE_BIN=path/to/kavro-cashier (built elsewhere) adds its two starts to the same rounds.
#
# Timed by what reaches the screen (the default): `screen_probe first-damage` starts the program and
# reads the X server's damage from outside it: the first of the new window's pixels drawn. For the
# application two figures: its first pixels (the splash, where one is painted), and the first frame
# after which the screen reads, at 576 points, as the screen the start leads to does at rest (taken once
# per run before the rounds): the sign-in or the set-up screen drawn whole, a cross-fade's end counted.
# STARTUP_TIMING=line times instead to the line "first frame" each program prints about itself (the
# application with --startup-probe), as every figure before 2026-12-17 was timed.
#
# Each start begins once the one before it has ended and the machine has settled (STARTUP_SETTLE
# seconds, default 0.1): a process still exiting, and the display server still letting it go, slow the
# next start by 10 to 40 ms, most of all the short ones. STARTUP_OVERLAP=1 (line timing only) times
# them as they were timed up to 2026-12-17, each start as soon as the one before it had printed its line.
# Builds the bench preset's targets it needs; without a display it runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${STARTUP_UNDER_XVFB:-}" ]; then
  exec env STARTUP_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi
cmake --preset bench >/dev/null
cmake --build --preset bench --target kavro-cashier bare_window activate_device screen_probe >/dev/null
bin=build/bench
runs=${RUNS:-15}
timing=${STARTUP_TIMING:-screen}
probe=$bin/bench/screen_probe
settle=${STARTUP_SETTLE:-0.1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A data folder of its own per device: a new one, and one set up with the demo code.
fresh="$work/fresh"
ready="$work/ready"
mkdir -p "$ready/data/Kavro/Kavro Cashier" "$fresh"
"$bin/bench/activate_device" "$ready/data/Kavro/Kavro Cashier/kavro.db"

# Microseconds from the start to the line "first frame" (the process quits on its own after it).
# A start that prints no first frame ends the run with what it said on its error output.
line_frame() {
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
# Microseconds from the start to the window's first damage, and with LIKE (a points file) to the frame
# that draws what the points read; the probe ends the program once it has them.
screen_frame() {
  local out
  if ! out=$("$probe" first-damage ${LIKE:+--like "$LIKE"} -- "$@" 2>"$work/errors"); then
    echo "nothing drawn by $*:" >&2
    cat "$work/errors" >&2
    exit 1
  fi
  sleep "$settle"
  echo "$out"
}
first_frame() { if [ "$timing" = line ]; then line_frame "$@"; else screen_frame "$@"; fi; }
# The application on the device whose data lies in folder $1, started by the timing given ($2: the
# binary, by default this tree's).
app_in() {
  local folder=$1 app=${2:-$bin/src/app/kavro-cashier}
  rm -rf "$folder/config"
  export XDG_DATA_HOME="$folder/data" XDG_CONFIG_HOME="$folder/config"
  if [ "$timing" = line ]; then first_frame "$app" --startup-probe; else first_frame "$app"; fi
}
bare() { first_frame "$bin/bench/bare_window"; }
empty_window() { first_frame "$bin/bench/bare_window" --empty; }
text_window() { first_frame "$bin/bench/bare_window" --text assets/fonts; }
# A new device stays new: its database is made again before each start.
fresh_device() { rm -rf "$fresh"; mkdir -p "$fresh"; }
in_fresh() { (fresh_device; LIKE=${setup_points:-} app_in "$fresh" "$@"); }
in_ready() { (LIKE=${signin_points:-} app_in "$ready" "$@"); }
new_device() { in_fresh; }
signin() { in_ready; }
new_device_before() { in_fresh "$BEFORE_BIN"; }
signin_before() { in_ready "$BEFORE_BIN"; }
starts="bare empty_window text_window new_device signin"
[ -n "${BEFORE_BIN:-}" ] && starts="$starts new_device_before signin_before"
# The screens the starts lead to, at rest: 576 points read once the screen has kept still for a second.
rest_points() {
  local file=$1 folder=$2 pid
  rm -rf "$folder/config"
  XDG_DATA_HOME="$folder/data" XDG_CONFIG_HOME="$folder/config" "$bin/src/app/kavro-cashier" >/dev/null 2>&1 &
  pid=$!
  sleep 1
  "$probe" wait-still 1000 --timeout 20000
  "$probe" points "$file"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 0.5
}
if [ "$timing" = screen ]; then
  fresh_device
  rest_points "$work/setup.points" "$fresh"
  rest_points "$work/signin.points" "$ready"
  setup_points=$work/setup.points signin_points=$work/signin.points
fi

# The median of one column (1 or 2) of microseconds, in ms.
median() { awk -v c="${1:-1}" '{ print $c }' | sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

for what in $starts; do $what >/dev/null; done
for what in $starts; do : >"$work/$what"; done
for _ in $(seq "$runs"); do
  for what in $starts; do $what >>"$work/$what"; done
done
echo "timed by: $timing; $(uptime | sed 's/.*load/load/')"
bare_ms=$(median <"$work/bare")
printf '%-38s %8s ms\n' "bare Qt window (one label)" "$bare_ms"
for what in $starts; do
  [ "$what" = bare ] && continue
  case $what in
    empty_window) label="bare window, empty" ;;
    text_window) label="bare window with the faces and text" ;;
    new_device) label="device set-up (new device)" ;;
    signin) label="sign-in (set-up device)" ;;
    new_device_before) label="device set-up (new device), before" ;;
    signin_before) label="sign-in (set-up device), before" ;;
  esac
  ms=$(median 1 <"$work/$what")
  if [ "$timing" = screen ] && [ "$(awk '{ print NF; exit }' "$work/$what")" = 2 ]; then
    drawn=$(median 2 <"$work/$what")
    printf '%-38s %8s ms  %sx   drawn whole %8s ms  %sx\n' "$label" "$ms" "$(ratio "$ms" "$bare_ms")" "$drawn" "$(ratio "$drawn" "$bare_ms")"
  else
    printf '%-38s %8s ms  %sx\n' "$label" "$ms" "$(ratio "$ms" "$bare_ms")"
  fi
done
