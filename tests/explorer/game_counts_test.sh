#!/usr/bin/env bash
# The games columns of the table export against an independent count from
# the games (pgn-extract replays them, game_counts.py counts each game once at
# its first arrival at a position): every row, in both modes, at each depth.
# Skipped (77) without pgn-extract or python3.
# Usage: game_counts_test.sh PROGRAM COLLECTION OPTIONS PLIES...
set -u
program=$1
collection=$2
options=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
pgn_extract=$(command -v pgn-extract || echo /usr/games/pgn-extract)
[ -x "$pgn_extract" ] && command -v python3 > /dev/null || { echo "skipped: no pgn-extract or python3"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$pgn_extract" -s -C -N -V -7 --fencomments -w 1000000 "$collection" > "$work/games" 2> /dev/null
status=0
for plies in "$@"; do
  for mode in "" --large; do
    opts=()
    [ -n "$options" ] && opts=(--options "$options")
    if ! "$program" $mode "${opts[@]}" --plies "$plies" --min-games 1 --export-tsv "$work/tree.tsv" "$collection" \
        > "$work/run.out" 2>&1; then
      echo "$(basename "$collection") $mode at $plies plies: the run failed"; tail -5 "$work/run.out"; status=1; continue
    fi
    echo -n "$(basename "$collection") ${mode:-default} $plies plies: "
    python3 "$here/game_counts.py" "$work/games" "$work/tree.tsv" "$plies" || status=1
  done
done
exit $status
