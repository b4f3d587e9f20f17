#!/usr/bin/env bash
# The whole run of build/quarnel against pgn-extract's parse of the same
# file, measured in the same run:
#  - the default mode on 3990 real games (the collections of tests/data in
#    turn) at 8 plies;
#  - large mode (--large) on one million generated games at 24 plies, with
#    its peak memory; skipped, and said so, while the program has no --large.
# A run is timed from its start to the first candidate table, so the pause
# after " Done" and the end of the process are left out; pgn-extract reads
# the file to the same ply limit and writes nothing. Generated collections
# are kept in BENCH_DATA (default BUILD_DIR/bench-data) and made again only
# when the generator writes other games.
# BENCH_THREADS, a list of thread counts (e.g. "15 8 4 1"), runs large mode
# once for each (QUARNEL_THREADS); without it, on the program's choice.
# GAMES 0 leaves large mode out.
# The default mode and its parse are the best of 3 x RUNS runs, large mode of
# RUNS.
# Usage: against_pgn_extract.sh [BUILD_DIR] [GAMES] [RUNS]
set -u
build=${1:-build}
generated=${2:-1000000}
runs=${3:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/bench/bench_common.sh"
find_bench_tools

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# One run of the program with the answers of file $1 and the arguments that
# follow; sets took (seconds to the first candidate table), loaded (seconds
# to the summary, that is load and replay) and peak (MB).
# The table's heading marks it: the console flushes it before the browser
# waits for its first command.
run_to_first_table() {
  local input=$1 start
  shift
  rm -f "$work/loaded" "$work/first"
  start=$(now)
  (cd "$work" && XDG_CONFIG_HOME=$work VELLIX_CONSOLE=1 /usr/bin/time -f %M -o "$work/peak" \
     "$program" "$@" < "$input" 2> "$work/stderr") |
    tee "$work/output" | {
      while IFS= read -r line; do
        case $line in
          *'Total Move Transitions'*) now > "$work/loaded" ;;
          *'Total Possible Paths'*|*'Games by Move'*) now > "$work/first"; break ;;
        esac
      done
      cat > /dev/null
    }
  if ! grep -qE 'Total Possible Paths|Games by Move' "$work/output"; then
    echo "the run did not reach a candidate table:"
    tail -n 20 "$work/output" "$work/stderr" | cut -c 1-200
    exit 1
  fi
  took=$(seconds "$start" "$(cat "$work/first")")
  loaded=$(seconds "$start" "$(cat "$work/loaded")")
  peak=$(( $(tail -1 "$work/peak") / 1024 ))
}

# The best of RUNS runs; sets best, best_loaded (of the same run) and best_peak.
best_of_runs() {
  best= best_peak=0
  for _ in $(seq "$runs"); do
    run_to_first_table "$@"
    if [ -z "$best" ] || awk -v a="$took" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$took best_loaded=$loaded; fi
    [ "$peak" -gt "$best_peak" ] && best_peak=$peak
  done
}

# pgn-extract's parse of file $1 to $2 plies, the best of $3 runs; sets parse.
parse_time() {
  local start took_parse
  parse=
  for _ in $(seq "$3"); do
    start=$(now)
    "$checker" --quiet --plylimit "$2" -o /dev/null "$1" 2> /dev/null
    took_parse=$(seconds "$start" "$(now)")
    if [ -z "$parse" ] || awk -v a="$took_parse" -v b="$parse" 'BEGIN { exit !(a < b) }'; then parse=$took_parse; fi
  done
}

report() {  # label, target ratio
  awk -v label="$1" -v run="$best" -v loaded="$best_loaded" -v parse="$parse" -v target="$2" 'BEGIN {
    printf "%s: whole run to the first table %.3f s (to the summary %.3f s), pgn-extract %.3f s, ratio %.3f (target at most %s)\n",
           label, run, loaded, parse, run / parse, target }'
}

echo "== default mode against pgn-extract"
real=$work/real3990.pgn
bash "$root/bench/real_collection.sh" 3990 "$real"
printf '8,5 r\nq\n' > "$work/default-input"
# Its runs take a twentieth of a second each: three times as many of them.
runs=$((runs * 3)) best_of_runs "$work/default-input" "$real"
grep -E 'Number of Games|Total Positions' "$work/output"
parse_time "$real" 8 $((runs * 3))
report "default mode, 3990 real games, 8 plies (best of $((runs * 3)))" 0.1

[ "$generated" = 0 ] && exit 0
echo "== large mode against pgn-extract"
need_large_mode
generated_games "$generated"
# One parse: it takes minutes.
parse_time "$games" 24 1
# Enter at every "Press enter to try again..." of cycle handling (and, after
# the table, down the browser's first line), then Q.
{ printf '24,5\n'; printf '\n%.0s' $(seq 1000); printf 'q\n'; } > "$work/large-input"
label="large mode, $generated generated games ($(( $(stat -L -c %s "$games") / 1000000 )) MB), 24 plies"
for threads in ${BENCH_THREADS:-default}; do
  if [ "$threads" = default ]; then
    best_of_runs "$work/large-input" --large "$games"
    threads="threads of the program's choice ($(nproc) cores)"
  else
    QUARNEL_THREADS=$threads best_of_runs "$work/large-input" --large "$games"
    threads="$threads thread$([ "$threads" = 1 ] || echo s)"
  fi
  grep -E 'Number of Games|Total Positions' "$work/output"
  restarts=$(grep -c 'restarting Analysis' "$work/output")
  echo "cycle handling restarted the analysis $restarts time$([ "$restarts" = 1 ] || echo s)"
  report "$label, $threads (best of $runs, pgn-extract once)" 0.03
  echo "large mode peak memory: $best_peak MB (target at most 2048 MB)"
done
# The view by games shows what every run gathers; its first table against
# the path table's run above.
best_of_runs "$work/large-input" --large --explorer "$games"
report "$label, --explorer, threads of the program's choice (best of $runs, pgn-extract once)" 0.05
echo "large mode with --explorer peak memory: $best_peak MB"
