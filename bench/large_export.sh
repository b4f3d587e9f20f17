#!/usr/bin/env bash
# Both exports with --large on generated games: the whole run with the two
# files against the same run that ends at the browser's first prompt, each
# with its time and peak memory, then pgn-extract's reading of the PGN.
# The generated file is shared with against_pgn_extract.sh (BENCH_DATA).
# Usage: large_export.sh [BUILD_DIR] [GAMES] [PLIES]
set -u
build=${1:-build}
generated=${2:-1000000}
plies=${3:-24}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/bench_common.sh"
find_bench_tools
need_large_mode
generated_games "$generated"
cd "$work" || exit 1

# Runs the program with the arguments given, standard input from $input;
# prints the label, wall time and peak memory.
measure() {
  local label=$1
  shift
  XDG_CONFIG_HOME=$work VELLIX_CONSOLE=1 /usr/bin/time -f '%e %M' -o time.txt \
    "$program" "$@" < "$input" > output 2> /dev/null || { echo "$label: exit code $?"; tail -5 output; exit 1; }
  read -r wall peak < time.txt
  echo "$label: $wall s, peak $(( peak / 1024 )) MB"
}

echo "== both exports with --large, $generated games ($(( $(stat -L -c %s "$games") / 1000000 )) MB), $plies plies, minimum 5"
input=/dev/null
measure "run with --export-pgn and --export-tsv" --large --plies "$plies" --min-games 5 \
  --export-pgn tree.pgn --export-tsv tree.tsv "$games"
grep -E 'Number of Games|Total Positions|written to' output
echo "files: tree.pgn $(( $(stat -c %s tree.pgn) / 1000 )) kB, tree.tsv $(( $(stat -c %s tree.tsv) / 1000 )) kB"
printf 'q\n' > quit
input=quit
measure "the same run to the browser, then Q" --large --plies "$plies" --min-games 5 "$games"
# Silent, it reports nothing unless something is wrong.
"$checker" -r -s --quiet tree.pgn > report 2>&1
if [ -s report ]; then
  echo "pgn-extract:"; head -20 report; exit 1
fi
echo "pgn-extract: $(grep -c '^\[Event ' tree.pgn) games read, no warning"
