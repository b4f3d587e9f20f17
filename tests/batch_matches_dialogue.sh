#!/usr/bin/env bash
# A filtered batch run with an export against the dialogue run with the same
# settings on the same file: the summary figures must be the same, and the
# table's rows at the starting position and after its first move must be the
# browser's candidate rows there that at least the minimum games reached.
set -u
program=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export XDG_CONFIG_HOME="$work" VELLIX_CONSOLE=1
cp "$data/London1851.pgn" games.pgn
filters=(--player anderssen --color white --since 1851)

printf '24,5\n1\nq\n' | "$program" "${filters[@]}" games.pgn > dialogue.out || { echo "dialogue run failed"; exit 1; }
"$program" "${filters[@]}" --plies 24 --min-games 5 --export-tsv tree.tsv games.pgn < /dev/null > batch.out
code=$?
[ "$code" = 0 ] || { echo "batch run exit code $code"; cat batch.out; exit 1; }
[ -f tree.tsv ] || { echo "no table written"; cat batch.out; exit 1; }

status=0
summary() { grep -E '^ (Number of Games|Left Out by Filters|Total [A-Za-z ]+) +: ' "$1"; }
if ! diff <(summary dialogue.out) <(summary batch.out); then
  echo "summary figures differ"
  status=1
fi
[ "$(summary batch.out | wc -l)" = 5 ] || { echo "summary lines missing"; status=1; }

# Candidate rows (move, boards, White wins, draws, Black wins, rating) of the
# n-th table the browser printed, kept when at least 5 games reached them.
rows_of_table() {
  awk -v n="$1" '/^ (White|Black) [0-9]+\.+$/ { table++ ; next }
       table == n && /^ +[0-9]+ +[^ ]+ +[0-9]+ / {
         if ($3 >= 5) print $2 "\t" $3 "\t" $4 "\t" $5 "\t" $6 "\t" ($10 == "" ? "" : $10) }' dialogue.out
}
rows_at() { awk -F '\t' -v fen="$1" '$1 == fen { print $2 "\t" $3 "\t" $4 "\t" $5 "\t" $6 "\t" $7 }' tree.tsv | sort; }

start='rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'
after_e4='rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1'
for check in "1|$start" "2|$after_e4"; do
  n=${check%%|*}
  fen=${check#*|}
  if ! diff <(rows_of_table "$n" | sort) <(rows_at "$fen"); then
    echo "table rows differ from candidate table $n"
    status=1
  fi
  [ -n "$(rows_at "$fen")" ] || { echo "no rows at $fen"; status=1; }
done
exit $status
