#!/usr/bin/env bash
# The tree file on generated games: the build to the browser's first table
# against the same tree saved and then opened with --tree (the open must be
# at most a tenth of the build), then the trees of the four quarters of the
# collection built one by one and merged with --merge-trees, each with its
# time and peak memory. With CHECK=1 the merged tree's exports are compared
# with the whole build's as well. Times are the best of RUNS runs.
# Usage: tree_file.sh [BUILD_DIR] [GAMES_FILE] [PLIES] [RUNS]
# (GAMES_FILE default /tmp/g1m.pgn, made with 1,000,000 games when missing)
set -u
build=$(cd "${1:-build}" && pwd)
games=${2:-/tmp/g1m.pgn}
plies=${3:-24}
runs=${4:-3}
program=$build/quarnel
[ -x "$program" ] || { echo "no program at $program"; exit 1; }
[ -s "$games" ] || "$build/generate_games" 1000000 "$games" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export XDG_CONFIG_HOME=$work VELLIX_CONSOLE=1
printf 'q\n' > quit

# Runs the program (standard input from $input) runs times; sets best (s)
# and peak (MB) of the fastest, and prints them under the label.
measure() {
  local label=$1 times=$2
  shift 2
  best=
  for _ in $(seq "$times"); do
    /usr/bin/time -f '%e %M' -o time.txt "$program" "$@" < "${input:-/dev/null}" > output 2> /dev/null ||
      { echo "$label: exit code $?"; tail -5 output; exit 1; }
    read -r wall kb < time.txt
    if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$wall peak=$((kb / 1024)); fi
  done
  echo "$label: $best s, peak $peak MB (best of $times)"
}

# Runs the program with the arguments given, its standard input held open,
# until it shows the first row of its first table; sets best to the fewest
# seconds to it over times runs. Then Q ends the run.
to_first_table() {
  local label=$1 times=$2
  shift 2
  best=
  for _ in $(seq "$times"); do
    rm -f in.fifo shown.txt && mkfifo in.fifo
    local start
    start=$(date +%s.%N)
    "$program" "$@" < in.fifo 2> /dev/null | { grep -m1 -q '^   1 '; date +%s.%N > shown.txt; cat > /dev/null; } &
    exec 3> in.fifo
    while [ ! -s shown.txt ]; do sleep 0.01; done
    echo q >&3
    exec 3>&-
    wait
    local wall
    wall=$(awk -v a="$start" -v b="$(cat shown.txt)" 'BEGIN { printf "%.3f", b - a }')
    if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$wall; fi
  done
  echo "$label: $best s (best of $times)"
}

large=(--large --plies "$plies" --min-games 5)
echo "== tree file, $(grep -c '^\[Event ' "$games") games ($(( $(stat -L -c %s "$games") / 1000000 )) MB), $plies plies"
to_first_table "build to the first table" "$runs" "${large[@]}" "$games"
build_time=$best
input=quit measure "the build and Q" 1 "${large[@]}" "$games"
measure "build with --save-tree" 1 "${large[@]}" --save-tree whole.tree "$games"
echo "tree file: $(( $(stat -c %s whole.tree) / 1000000 )) MB"
to_first_table "--tree to the first table" "$((runs + 2))" --tree whole.tree
awk -v o="$best" -v b="$build_time" 'BEGIN { printf "open / build: %.3f (at most 0.1)\n", o / b }'
input=quit measure "--tree and Q" 1 --tree whole.tree

# The quarters are cut where a game begins.
awk '/^\[Event / { ++n } { print > ("q" int(4 * (n - 1) / total) ".pgn") }' \
  total="$(grep -c '^\[Event ' "$games")" "$games"
for k in 0 1 2 3; do
  measure "build of quarter $k with --save-tree" 1 "${large[@]}" --save-tree "q$k.tree" "q$k.pgn"
done
measure "--merge-trees of the four quarters" 1 --merge-trees merged.tree q0.tree q1.tree q2.tree q3.tree
if [ "${CHECK:-}" = 1 ]; then
  "$program" --tree whole.tree --export-tsv whole.tsv --export-pgn whole.pgn < /dev/null > /dev/null &&
    "$program" --tree merged.tree --export-tsv merged.tsv --export-pgn merged.pgn < /dev/null > /dev/null ||
    { echo "the exports failed"; exit 1; }
  cmp -s whole.tsv merged.tsv && echo "merged TSV: the same bytes as the whole build's" ||
    echo "merged TSV: DIFFERS from the whole build's"
  cmp -s <(grep -v '^\[Event ' whole.pgn) <(grep -v '^\[Event ' merged.pgn) &&
    echo "merged PGN: the same but for the Event tag, which names the first quarter's games file" ||
    echo "merged PGN: DIFFERS from the whole build's"
fi
