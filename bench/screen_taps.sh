#!/usr/bin/env bash
# Taps timed as a person sees them: the application (bench preset) on a set-up device under a virtual
# X server of its own, the teller signed in on the Sell tab, and each tap sent as an input event (XTest,
# as xdotool sends it) by `screen_probe tap`, which reads the X server's damage from outside the
# application and times from the press to the frame on the screen where what the tap leads to is drawn:
#
#   new line     the karak tile on an empty cart, to the cart's first line (its slot watched);
#   item sheet   the latte tile, to the item sheet drawn at rest (the slide's end counts);
#   cash charge  the charge button of the charge sheet (a karak, cash, 50 tendered), to the done card
#                drawn at rest (the dialog's fade and the card's entrance count).
#
# Every figure is a pixel that changed, read from the screen against the pixels before the tap (a
# repaint that draws the same pixels is no answer): "first pixels" is the first frame that changed a
# pixel of the window (the rail and the empty cart's loop, which run at rest, left out), "last pixels"
# the last one, once nothing changed for half a second. "Drawn at rest" is the first frame after
# which every point of a 48 × 48 grid inside the tap's rectangle reads as it reads once the screen has
# kept still after the same tap (taken from two untimed taps before the timed ones; points that
# differ between the two, a sale's number, are left out). "Frames" counts the frames that changed
# pixels from the first to the last, "longest wait" the longest time between two of them (a frame
# late for the display's 16 ms shows there), "empty frames" the frames drawn that changed nothing,
# and of those the ones after the last change. "UI CPU" is the application's main thread's CPU time
# from the press to the first change, and to half a second after the last (the whole tap), and the
# whole over the frames that changed pixels. Between taps the
# cart is cleared, the sheet closed and the done card dismissed through the screens, untimed, and the
# screen is left to keep still. Prints p50 and p95 of each over TAPS taps (default 30) with the load.
# The anchor, run before and after the application's taps in the same display: the same taps on a bare
# Qt window with one label (`bare_window --taps`), each changing the label's text, timed to its first
# changed pixels: what a tap costs here from the input event to the screen, with nothing of the
# application.
# Coordinates are the 1280 × 800 window's; a tap whose screen never comes stops the run.
#   TAPS=30 SCREEN_TAPS_DISPLAY=85 bash bench/screen_taps.sh
# APP_BIN=path/to/kavro-cashier runs another build (one kept from another revision) in its place;
# SCREEN_TAPS_BIN=dir takes screen_probe and bare_window from dir/bench instead of building them, and
# SCREEN_TAPS_DEVICE=dir a copy of a device already set up (its data folder) in place of activating one.
# SCREEN_TAPS_PROFILE=dir records the UI thread's samples through the timed taps (perf, 4000 a second,
# call graphs) into dir with each tap's press and first and last changed pixel (kind.stamps), and
# prints where its CPU went from the press to the first changed pixel (bench/tap_profile.py).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${SCREEN_TAPS_BIN:-build/bench}
if [ -z "${SCREEN_TAPS_BIN:-}" ]; then
  cmake --preset bench >/dev/null
  cmake --build --preset bench --target kavro-cashier activate_device screen_probe bare_window >/dev/null
fi
probe=$bin/bench/screen_probe
taps=${TAPS:-30}
work=$(mktemp -d)
app=
bare=
perf=
xvfb=
trap 'kill $app $bare $perf $xvfb 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

# A display of its own: SCREEN_TAPS_DISPLAY=N, or the first free one.
if [ -n "${SCREEN_TAPS_DISPLAY:-}" ]; then
  Xvfb ":$SCREEN_TAPS_DISPLAY" -screen 0 1280x800x24 >/dev/null 2>&1 &
  echo "$SCREEN_TAPS_DISPLAY" >"$work/display"
else
  Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/display" >/dev/null 2>&1 &
fi
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
sleep 0.5

# The anchor's taps, into $work/anchor.$1.
anchor() {
  "$bin/bench/bare_window" --taps >/dev/null 2>&1 &
  bare=$!
  sleep 1
  "$probe" wait-still 500 --timeout 15000
  for _ in $(seq "$taps"); do
    "$probe" tap 640 400 --watch 0,0,1280,800 --still 300 --timeout 5000 --pid "$bare" >>"$work/anchor.$1"
    "$probe" wait-still 300 --timeout 15000
  done
  kill $bare; wait $bare 2>/dev/null || true; bare=
}
anchor before

mkdir -p "$work/data/Kavro/Kavro Cashier" "$work/runtime"
chmod 700 "$work/runtime"
if [ -n "${SCREEN_TAPS_DEVICE:-}" ]; then
  cp -r "$SCREEN_TAPS_DEVICE"/. "$work/data/"
else
  "$bin/bench/activate_device" "$work/data/Kavro/Kavro Cashier/kavro.db" >/dev/null 2>&1
fi
XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  "${APP_BIN:-$bin/src/app/kavro-cashier}" >"$work/app.log" 2>&1 &
app=$!

# Still: nothing drawn for a while but the loops that run at rest (the rail, where the Queue tab's badge
# pulses while an order waits, and the empty cart's animation).
loops="--ignore 0,0,88,800 --ignore 1030,366,160,160"
still() { "$probe" wait-still "${1:-300}" --timeout 15000 $loops; }
click() { "$probe" click "$1" "$2"; still; }
sleep 2
still 500
"$probe" key 1; "$probe" key 1; "$probe" key 1; "$probe" key 1; "$probe" key Return
still 1000

# Where things are on the Sell tab of a 1280 × 800 window.
karak="187 480" latte="350 265" charge="1143 734" cash="290 169" fifty="579 389" charge_now="909 697"
more="1245 160" clear_order="640 747" clear_yes="740 444" new_sale="858 213"
# The sheet's watch stops above its footer, where the demo branch's first online order raises a toast
# about two minutes after the sign-in (it stays over the footer).
line_slot=950,200,320,50 sheet_area=340,64,600,590 done_area=340,76,600,180

clear_cart() { click $more; click $clear_order; click $clear_yes; }
to_charge() { click $karak; click $charge; click $cash; click $fifty; }
close_sheet() { "$probe" key Escape; still; }
dismiss_done() { click $new_sale; }

# The points a tap leads to at rest: taken after two untimed taps, those that read the same in both.
rest_points() {
  local name=$1 before=$2 x=$3 y=$4 after=$5
  for n in 1 2; do
    $before
    "$probe" click "$x" "$y"
    still 700
    "$probe" points "$work/$name.$n" --grid 48
    $after
  done
  sort "$work/$name.1" >"$work/$name.a"
  sort "$work/$name.2" >"$work/$name.b"
  comm -12 "$work/$name.a" "$work/$name.b" >"$work/$name.points"
}
nothing() { :; }
rest_points line clear_cart $karak nothing
rest_points sheet nothing $latte close_sheet
rest_points done to_charge $charge_now dismiss_done

# The points again just before a timed tap, from one untimed tap, kept where they still read as at the
# start: whatever changed beside the tap since (an online order's badge or toast that came in) is left
# out, so a tap is not counted as never at rest for something it did not draw.
fresh_points() {
  local name=$1 before=$2 x=$3 y=$4 after=$5
  $before
  "$probe" click "$x" "$y"
  still 700
  "$probe" points "$work/$name.now" --grid 48
  $after
  sort "$work/$name.now" | comm -12 "$work/$name.points" - >"$work/$name.fresh"
}

# One timed tap: "first drawn" in microseconds, appended to the kind's file. The done card's number
# changes with every sale, in digits the two reference sales may have shared: four points may differ.
timed() {
  local name=$1 x=$2 y=$3 area=$4 out misses=0
  [ "$name" = done ] && misses=4
  if ! out=$("$probe" tap "$x" "$y" --watch 0,0,1280,800 $loops --rest "$area" --like "$work/$name.fresh" \
    --misses "$misses" --timeout 5000 --pid "$app" $stamp 2>>"$work/$name.stamps"); then
    # Counted and kept for a look (the screen as it was), and the run goes on from a known state.
    echo "$out" >>"$work/$name.missed"
    xwd -root -silent >"$keep/screen_taps.$name.$(wc -l <"$work/$name.missed").xwd" 2>/dev/null || true
    "$probe" key Escape; still 500; dismiss_done 2>/dev/null || true
    return 0
  fi
  echo "$out" >>"$work/$name.times"
}
keep=${SCREEN_TAPS_KEEP:-/tmp}
load_before=$(uptime | sed 's/.*load average: //')
stamp=
profile=${SCREEN_TAPS_PROFILE:-}
if [ -n "$profile" ]; then
  mkdir -p "$profile"
  stamp=--stamp
  perf record -q -k CLOCK_MONOTONIC -e cpu-clock -F 4000 --call-graph dwarf,16384 -t "$app" \
    -o "$profile/perf.data" 2>/dev/null &
  perf=$!
  sleep 1
fi
# Each timed tap starts once the screen has kept still for half a second: a tap while the last one's
# flow still runs (the line's flight to the cart) is dropped by the selling screen.
for _ in $(seq "$taps"); do
  fresh_points line clear_cart $karak nothing
  clear_cart
  still 500
  timed line $karak $line_slot
  still 500
  fresh_points sheet nothing $latte close_sheet
  timed sheet $latte $sheet_area
  still
  close_sheet
  clear_cart
  fresh_points done to_charge $charge_now dismiss_done
  to_charge
  still 500
  timed done $charge_now $done_area
  still
  dismiss_done
done
load_after=$(uptime | sed 's/.*load average: //')
if [ -n "$profile" ]; then
  kill -INT $perf; wait $perf || true
  perf=
  cp "$work"/*.stamps "$profile"/
fi
kill $app; wait $app 2>/dev/null || true
app=
anchor after

# p50 and p95 (nearest rank) of column $2 of file $1, in ms.
pct() {
  awk -v c="$2" '{ print $c }' "$1" | sort -n | awk -v p="$3" '{ v[NR] = $1 } END {
    i = int(NR * p / 100 + 0.999999); if (i < 1) i = 1; printf "%.1f", v[i] / 1000 }'
}
# The same of a count column, as it stands.
count() {
  awk -v c="$2" '{ print $c }' "$1" | sort -n | awk -v p="$3" '{ v[NR] = $1 } END {
    i = int(NR * p / 100 + 0.999999); if (i < 1) i = 1; printf "%d", v[i] }'
}
echo "$taps taps each; load average $load_before at the start, $load_after at the end"
echo "p50 / p95 in ms; frames, and empty frames all / after the last change, at p50"
printf '%-36s %15s %15s %15s %6s %15s %9s %15s %15s %9s\n' "tap" "first pixels" "last pixels" "drawn at rest" \
  "frames" "longest wait" "empty" "UI CPU to first" "UI CPU, whole" "per frame"
row() {
  local label=$1 f=$2
  printf '%-36s %6s / %-6s %6s / %-6s %6s / %-6s %6s %6s / %-6s %3s / %-3s %6s / %-6s %6s / %-6s %9s' "$label" \
    "$(pct "$f" 1 50)" "$(pct "$f" 1 95)" "$(pct "$f" 2 50)" "$(pct "$f" 2 95)" "$(pct "$f" 3 50)" \
    "$(pct "$f" 3 95)" "$(count "$f" 4 50)" "$(pct "$f" 5 50)" "$(pct "$f" 5 95)" "$(count "$f" 6 50)" \
    "$(count "$f" 7 50)" "$(pct "$f" 8 50)" "$(pct "$f" 8 95)" "$(pct "$f" 9 50)" "$(pct "$f" 9 95)" \
    "$(awk '$4 > 0 { print $9 / $4 }' "$f" | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] / 1000 }')"
}
for when in before after; do row "anchor ($when): a bare window's label" "$work/anchor.$when"; echo; done
for kind in "line:tile to the new line" "sheet:tile to the item sheet" "done:cash charge to the done card"; do
  name=${kind%%:*}
  row "${kind#*:}" "$work/$name.times"
  [ -s "$work/$name.missed" ] && printf '  (%d not at rest within 5 s: %s/screen_taps.%s.*.xwd)' \
    "$(wc -l <"$work/$name.missed")" "$keep" "$name"
  echo
done
if [ -n "$profile" ]; then
  for name in line sheet done; do
    echo "== $name: the UI thread from the press to the first changed pixel"
    python3 bench/tap_profile.py "$profile/perf.data" "$profile/$name.stamps"
  done
fi
[ -n "${SCREEN_TAPS_KEEP_TIMES:-}" ] && cp "$work"/*.times "$work"/anchor.* "$SCREEN_TAPS_KEEP_TIMES"/ 2>/dev/null || true
