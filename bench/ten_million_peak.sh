#!/usr/bin/env bash
# The peak memory of large mode on ten million generated games (about 4 GB
# of PGN) at 24 plies: the whole run to the browser's first table, then Q,
# against the target of 16 GB. The file is made by the generator where it
# is missing (BENCH_DATA, as the other scripts keep theirs) and takes
# minutes to make.
# The run takes most of a 24 GB machine: it is not started with less than
# MIN_START_MB available (default 18000), and it is stopped, as failed,
# once less than 2 GB is left while it runs.
# Usage: ten_million_peak.sh [BUILD_DIR] [GAMES]
set -u
build=${1:-build}
generated=${2:-10000000}
min_start=${MIN_START_MB:-18000}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/bench_common.sh"
find_bench_tools
need_large_mode

available_mb() { awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo; }

echo "== large mode peak memory, $generated generated games, 24 plies"
if [ "$(available_mb)" -lt "$min_start" ]; then
  echo "skipped: $(available_mb) MB available, the run needs $min_start MB (MIN_START_MB)"
  exit 0
fi
generated_games "$generated"
{ printf '24,5\n'; printf '\n%.0s' $(seq 1000); printf 'q\n'; } > "$work/input"
start=$(date +%s.%N)
(cd "$work" && exec env XDG_CONFIG_HOME="$work" VELLIX_CONSOLE=1 /usr/bin/time -f '%M' -o "$work/peak" \
   "$program" --large "$games" < "$work/input" > "$work/output" 2> /dev/null) &
run=$!
stopped=
while kill -0 "$run" 2> /dev/null; do
  if [ "$(available_mb)" -lt 2048 ]; then
    stopped=$(available_mb)
    pkill -P "$run" 2> /dev/null
    kill "$run" 2> /dev/null
    break
  fi
  sleep 1
done
wait "$run"
status=$?
wall=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
if [ -n "$stopped" ]; then
  echo "stopped: only $stopped MB of the machine's memory was left"
  exit 1
fi
if [ "$status" != 0 ] || ! grep -qE 'Total Possible Paths' "$work/output"; then
  echo "the run did not reach the first table (exit code $status):"
  tail -n 20 "$work/output" | cut -c 1-200
  exit 1
fi
grep -aE 'Number of Games|Total Positions|Total Move Transitions' "$work/output"
peak=$(( $(tail -1 "$work/peak") / 1024 ))
target="the target for ten million is at most 16384 MB"
[ "$generated" = 10000000 ] && target="target at most 16384 MB"
echo "large mode, $generated games, 24 plies: peak memory $peak MB ($target), whole run $wall s"
