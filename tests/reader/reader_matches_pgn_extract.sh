#!/usr/bin/env bash
# Every game that pgn-extract reads with its moves is one that Quarnel uses,
# with the same result and the same first moves, in both readings that
# remove annotations: large mode and option r of the default mode. Skipped
# (77) without pgn-extract.
# Usage: reader_matches_pgn_extract.sh LIST_READ_GAMES PLIES FILE...
set -u
lister=$1
plies=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
command -v pgn-extract > /dev/null || [ -x /usr/games/pgn-extract ] || { echo "skipped: no pgn-extract"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for file in "$@"; do
  bash "$here/pgn_extract_games.sh" "$file" "$plies" > "$work/theirs"
  for mode in large default-r; do
    "$lister" "$mode" "$file" "$plies" > "$work/ours" 2> /dev/null
    if ! bash "$here/compare_listings.sh" "$work/ours" "$work/theirs" > "$work/report"; then
      echo "$(basename "$file"), $mode:"
      head -40 "$work/report"
      status=1
    fi
  done
done
[ $status = 0 ] && echo "every game pgn-extract reads with its moves is used, in both readings"
exit $status
