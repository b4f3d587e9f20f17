#!/usr/bin/env bash
# A filtered batch run with both exports against the dialogue run with the
# same settings on the same file, in the default mode and with --large: the
# summary figures must be the same, and the table's rows at the starting
# position and after its first move must be the browser's candidate rows
# there that at least the minimum games reached. Both modes write the same
# two files.
set -u
program=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export XDG_CONFIG_HOME="$work" VELLIX_CONSOLE=1
cp "$data/London1851.pgn" games.pgn
filters=(--player anderssen --color white --since 1851)
status=0

summary() { grep -E '^ (Number of Games|Left Out by Filters|Total [A-Za-z ]+) +: ' "$1"; }
# Candidate rows (move, boards, White wins, draws, Black wins, rating) of the
# n-th table the browser printed in file $2, kept when at least 5 games
# reached them.
rows_of_table() {
  awk -v n="$1" '/^ (White|Black) [0-9]+\.+$/ { table++ ; next }
       table == n && /^ +[0-9]+ +[^ ]+ +[0-9]+ / {
         if ($3 >= 5) print $2 "\t" $3 "\t" $4 "\t" $5 "\t" $6 "\t" ($10 == "" ? "" : $10) }' "$2"
}
# The same figures of the table export's rows at a position: the move, its
# boards, the paths and the rating.
rows_at() { awk -F '\t' -v fen="$1" '$1 == fen { print $2 "\t" $10 "\t" $11 "\t" $12 "\t" $13 "\t" $14 }' "$2" | sort; }

start='rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'
after_e4='rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1'

# One mode: its name (also the folder of its files), then its options.
check_mode() {
  local mode=$1
  shift
  mkdir "$mode"
  printf '24,5\n1\nq\n' | "$program" "$@" "${filters[@]}" games.pgn > "$mode/dialogue.out" 2> /dev/null ||
    { echo "$mode: dialogue run failed"; status=1; return; }
  "$program" "$@" "${filters[@]}" --plies 24 --min-games 5 --export-tsv "$mode/tree.tsv" \
    --export-pgn "$mode/tree.pgn" games.pgn < /dev/null > "$mode/batch.out" 2> /dev/null
  local code=$?
  [ "$code" = 0 ] || { echo "$mode: batch run exit code $code"; cat "$mode/batch.out"; status=1; return; }
  [ -f "$mode/tree.tsv" ] && [ -f "$mode/tree.pgn" ] || { echo "$mode: a file is missing"; status=1; return; }
  if ! diff <(summary "$mode/dialogue.out") <(summary "$mode/batch.out"); then
    echo "$mode: summary figures differ"
    status=1
  fi
  [ "$(summary "$mode/batch.out" | wc -l)" = 5 ] || { echo "$mode: summary lines missing"; status=1; }
  for check in "1|$start" "2|$after_e4"; do
    local n=${check%%|*} fen=${check#*|}
    if ! diff <(rows_of_table "$n" "$mode/dialogue.out" | sort) <(rows_at "$fen" "$mode/tree.tsv"); then
      echo "$mode: table rows differ from candidate table $n"
      status=1
    fi
    [ -n "$(rows_at "$fen" "$mode/tree.tsv")" ] || { echo "$mode: no rows at $fen"; status=1; }
  done
}

check_mode default
check_mode large --large
for f in tree.tsv tree.pgn; do
  cmp -s "default/$f" "large/$f" || { echo "large mode wrote another $f"; status=1; }
done
exit $status
