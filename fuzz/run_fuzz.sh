#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time, starting from its seeds and
# its kept findings; a finding is written to the artifacts folder and fails
# the run.
# Usage: run_fuzz.sh PROGRAM SEEDS REGRESSIONS WORK SECONDS MAX_LEN
set -u
program=$1 seeds=$2 regressions=$3 work=$4 seconds=$5 max_len=$6
name=$(basename "$program")
mkdir -p "$work/corpus/$name" "$work/artifacts"
inputs=("$work/corpus/$name" "$seeds")
[ -d "$regressions" ] && inputs+=("$regressions")
# The targets that save line files make them durable with fsync: on a memory
# file system that costs nothing, and they run ten times faster.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
"$program" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/$name-" "${inputs[@]}" 2> "$work/$name.log"
status=$?
grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::average_exec_per_sec)' "$work/$name.log"
if [ $status != 0 ]; then
  tail -60 "$work/$name.log"
  echo "$name: finding kept in $work/artifacts/"
fi
exit $status
