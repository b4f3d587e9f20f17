#!/usr/bin/env bash
# The whole-process figure: build/quarnel from start to " Done" on a
# collection of 4000 games (the games of every collection in tests/data, in
# turn, until there are 4000), driven by a scripted standard input: the file
# on the command line, the entry "PLIES,5 r" at the plies prompt (the
# collections hold comments), Enter after the notice that the 4000th game
# was stored, then Q in the browser. Prints the seconds of
# each run and the best and the median; they include the 0.8 s pause after
# " Done", which the last figure leaves out.
# Usage: whole_run.sh [BUILD_DIR] [PLIES] [RUNS]
set -u
build=${1:-build}
plies=${2:-11}
runs=${3:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(cd "$build" && pwd)/quarnel
[ -x "$program" ] || { echo "no program at $program"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
collection=$work/games4000.pgn
bash "$root/bench/real_collection.sh" 4000 "$collection"
printf '%s,5 r\n\nq\n' "$plies" > "$work/input"

times=()
for run in $(seq "$runs"); do
  start=$(date +%s.%N)
  (cd "$work" && XDG_CONFIG_HOME=$work VELLIX_CONSOLE=1 "$program" "$collection" < "$work/input" > "$work/output" 2>&1)
  status=$?
  end=$(date +%s.%N)
  if [ $status != 0 ] || ! grep -q '^ Done$' "$work/output" || ! grep -q 'Number of Games        :  4000' "$work/output"; then
    echo "run $run did not reach \" Done\" with 4000 games (exit $status):"
    tail -20 "$work/output"
    exit 1
  fi
  times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
  printf 'run %d: %.3f s\n' "$run" "${times[-1]}"
done
grep -E 'Number of Games|Total Positions|Total Unique Moves|Total Move Transitions' "$work/output"
printf '%s\n' "${times[@]}" | sort -n | awk -v plies="$plies" '
  { t[NR] = $1 }
  END { m = t[int((NR + 1) / 2)]
        printf "whole run, 4000 games, %d plies: best %.3f s, median %.3f s (of %d runs, 0.8 s pause included;", plies, t[1], m, NR
        printf " %.3f s without it)\n", m - 0.8 }'
