#!/usr/bin/env bash
# Runs every benchmark program of the build folder given (default build) in turn.
set -u
build=${1:-build}
status=0
found=0
for program in "$build"/bench_*; do
  [ -x "$program" ] || continue
  found=1
  echo "== $(basename "$program")"
  "$program" || status=1
done
[ "$found" = 1 ] || { echo "no benchmark programs in $build (is Google Benchmark installed?)"; exit 1; }
exit $status
