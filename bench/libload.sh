#!/usr/bin/env bash
# What the shared libraries cost a start before main: an empty program (it prints the time on entering
# main, nothing more) linked against the shared libraries the bare Qt window needs, against those the
# application needs, and against the application's less one or all of the libraries its first screen
# does not use. Each is started RUNS times in turn (default 41); prints the median time from the start
# of the process to main and its difference from the application's set.
# Builds the bench preset's application and bare window to read what they link.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench --target kavro-cashier bare_window >/dev/null
bin=build/bench
runs=${RUNS:-41}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
app_libs=$(needed "$bin/src/app/kavro-cashier")
bare_libs=$(needed "$bin/bench/bare_window")
unused="libQt6Multimedia.so.6 libQt6Bluetooth.so.6 libZXing.so.2 librlottie.so.0-1"

cat >"$work/main.cpp" <<'EOF'
#include <cstdio>
#include <ctime>
int main() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  std::printf("%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
}
EOF
# link NAME LIBRARY...: the empty program linked against exactly these libraries (by soname).
link() {
  local name=$1 flags=() lib
  shift
  for lib in "$@"; do
    case $lib in
      libc.so.* | libm.so.* | libstdc++.so.* | libgcc_s.so.* | ld-linux*) ;;
      *) flags+=("-l:$lib") ;;
    esac
  done
  c++ -O2 "$work/main.cpp" -o "$work/$name" -Wl,--no-as-needed -L"$bin/simcore" \
    -Wl,-rpath,"$PWD/$bin/simcore" "${flags[@]}"
}
without() {
  local lib
  for lib in $app_libs; do
    case " $* " in *" $lib "*) ;; *) echo "$lib" ;; esac
  done
}
# shellcheck disable=SC2086
link bare $bare_libs
# shellcheck disable=SC2086
link app $app_libs
variants="bare app"
for lib in $unused; do
  # shellcheck disable=SC2086
  link "no_$lib" $(without "$lib")
  variants="$variants no_$lib"
done
# shellcheck disable=SC2086
link no_all $(without $unused)
variants="$variants no_all"

for _ in $(seq "$runs"); do
  for v in $variants; do
    start=$(date +%s%N)
    entered=$("$work/$v")
    echo $(((entered - start) / 1000)) >>"$work/$v.times"
  done
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }'; }
app_ms=$(median "$work/app.times")
for v in $variants; do
  case $v in
    bare) label="bare window's libraries" ;;
    app) label="application's libraries" ;;
    no_all) label="application's, less all four" ;;
    *) label="application's, less ${v#no_}" ;;
  esac
  ms=$(median "$work/$v.times")
  count=$(ldd "$work/$v" | wc -l)
  printf '%-48s %3s libraries %7s ms  %+6.1f ms\n' "$label" "$count" "$ms" \
    "$(awk -v a="$ms" -v b="$app_ms" 'BEGIN { print a - b }')"
done
