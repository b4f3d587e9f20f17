#!/usr/bin/env bash
# Large mode reads a file in stretches on several threads as it reads it on
# one: the collections of tests/data in a row, with games it must leave out
# (no move one, a bad move, a lost result, a set-up position) early, in the
# middle and at the end, give the same whole output, left-out report,
# game numbers and line numbers included, on one, two and seven threads.
# (The Ctrl-Z that ends one collection is taken out: it would end the input,
# and a file with one is read on one thread.)
# Usage: large_mode_threads.sh PROGRAM DATA_DIR
set -u
program=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work" VELLIX_CONSOLE=1
unset DISPLAY
cd "$work" || exit 1

bad() {
  printf '[Event "no move one"]\n[Result "1-0"]\n\ne4 e5 1-0\n\n'
  printf '[Event "bad move"]\n[Result "0-1"]\n\n1.e4 e5 2.Ke3 0-1\n\n'
  printf '[Event "lost result"]\n[Result "1-0"]\n\n1.c4 e5 1-O\n\n'
  printf '[Event "set-up"]\n[FEN "8/8/8/8/8/8/8/K6k w - - 0 1"]\n\n1.Kb1 1-0\n\n'
}
{
  bad
  for file in "$data"/*.pgn; do tr -d '\032' < "$file"; printf '\n\n'; done
  bad
  for file in "$data"/*.pgn; do tr -d '\032' < "$file"; printf '\n\n'; done
  bad
} > games.pgn
printf 'games.pgn\n16,5\n1\n1\nG\n\nq\n' > input
status=0
QUARNEL_THREADS=1 "$program" --large < input > one.out 2>/dev/null
grep -q 'Games read: 3164, left out: 9' one.out || { echo "not the games expected"; cat one.out; exit 1; }
for threads in 2 7; do
  QUARNEL_THREADS=$threads "$program" --large < input > many.out 2>/dev/null
  if ! cmp -s one.out many.out; then
    echo "$threads threads read otherwise than one:"
    diff one.out many.out | head -20
    status=1
  fi
done
exit $status
