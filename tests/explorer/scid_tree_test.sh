#!/usr/bin/env bash
# The games columns of the table export against SCID's tree statistics of
# the same games (Debian package scid): at each position named by a line of
# moves, every move SCID lists has a row whose games equal SCID's frequency,
# and whose White score and draws, in SCID's per cents, equal SCID's ("[end]",
# the games that ended there, is no move). The
# positions lie at the first plies, where SCID's count of the games that
# reach a position anywhere is the count at their first arrival.
# Skipped (77) without SCID.
# Usage: scid_tree_test.sh PROGRAM COLLECTION LINE...
set -u
program=$1
collection=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
tkscid=$(command -v tkscid || echo /usr/games/tkscid)
[ -x "$tkscid" ] || { echo "skipped: no SCID"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" --large --plies 12 --min-games 1 --export-tsv "$work/tree.tsv" "$collection" > "$work/run.out" 2>&1 ||
  { echo "the run failed"; tail -5 "$work/run.out"; exit 1; }
"$tkscid" "$here/scid_tree.tcl" "$work/base" "$collection" "$@" > "$work/scid" 2> "$work/scid.err" ||
  { echo "SCID failed"; cat "$work/scid.err"; exit 1; }
awk -F '\t' '
  function board(fen,  f) { split(fen, f, " "); return f[1] " " f[2] }
  NR == FNR { if (FNR > 1) { games[board($1), $2] = $3; white[board($1), $2] = $4; drawn[board($1), $2] = $5 }; next }
  $1 == "position" { at = board($2); positions++; next }
  {
    if ($1 == "[end]") next  # the games that ended there: no move
    rows++
    k = at SUBSEP $1
    if (!(k in games)) { print at ": no row for " $1; bad++; next }
    # SCID cuts its per cents, it does not round them.
    permille = int(1000 * (2 * white[k] + drawn[k]) / (2 * games[k]))
    score = sprintf("%d.%d", int(permille / 10), permille % 10)
    draws = int(100 * drawn[k] / games[k])
    if (games[k] != $2 || score != $3 || draws != $4) {
      print at " " $1 ": table " games[k] " games, " score "%, draws " draws "%; SCID " $2 ", " $3 "%, " $4 "%"; bad++
    }
  }
  END {
    print positions " positions, " rows " moves compared with SCID, " bad + 0 " differ"
    exit (bad > 0 || rows == 0)
  }' "$work/tree.tsv" "$work/scid"
