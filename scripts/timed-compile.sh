#!/usr/bin/env bash
# A compiler launcher for scripts/object-times.sh: runs the compile and appends its CPU seconds (user +
# system) and its output file to $KAVRO_OBJECT_TIMES.
out=""
prev=""
for arg in "$@"; do
  [ "$prev" = -o ] && out=$arg
  prev=$arg
done
exec /usr/bin/time -a -o "$KAVRO_OBJECT_TIMES" -f "%U %S $out" "$@"
