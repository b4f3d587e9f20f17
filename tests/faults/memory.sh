#!/usr/bin/env bash
# A run refused memory (ulimit -v) ends with one line that names the phase
# and the size asked for, and exit 6: no abort, no core, nothing on standard
# error. A file too large to map in the memory left says so the same way.
# The sanitizers reserve more address space than any such limit allows:
# skipped (77) under them.
# Usage: memory.sh PROGRAM GENERATOR
set -u
program=$1
generator=$2
[ -n "${QUARNEL_SANITIZED:-}" ] && { echo "skipped under the sanitizers"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work" VELLIX_CONSOLE=1
unset DISPLAY
cd "$work" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

"$generator" --seed 4 21500 games.pgn > /dev/null 2>&1 || { echo "the generator failed"; exit 1; }

# Runs the program under a limit of KB kilobytes of address space.
limited() {
  local kb=$1
  shift
  (ulimit -v "$kb" && exec "$program" "$@") > out 2> err
}

line='^ Out of memory in the (Start-up|Loading|Replay|Analysis|Export) phase: [0-9]+ bytes asked for$'
# From a limit where little can start to one where only the large tables fail.
for mode in "" --large; do
  for kb in 100000 200000 300000 600000 1000000; do
    limited "$kb" $mode --plies 24 --min-games 5 --export-tsv tree.tsv games.pgn
    code=$?
    what="${mode:-default} at $kb KB"
    # A limit the run fits in is no refusal (the default mode ends 3 here: its tables fill).
    if grep -q 'Out of memory' out; then
      [ "$code" = 6 ] || fail "$what: exit $code, expected 6"
      [ "$(grep -cE "$line" out)" = 1 ] || { fail "$what: not the one line"; tail -n 3 out; }
    else
      [ "$code" = 0 ] || [ "$code" = 3 ] || { fail "$what: exit $code"; tail -n 3 out; }
    fi
    [ -s err ] && { fail "$what wrote to standard error:"; head -n 3 err; }
  done
done
# The smallest of those limits stops every run.
limited 100000 --large --plies 24 --min-games 5 games.pgn
[ $? = 6 ] || fail "100000 KB: the run was not refused"

# A file bigger than the address space left: its mapping is refused.
cp games.pgn sparse.pgn
truncate -s 1G sparse.pgn
limited 300000 --large --plies 24 --min-games 5 sparse.pgn
code=$?
[ "$code" = 6 ] || fail "the unmappable file: exit $code, expected 6"
grep -qxF " Out of memory in the Loading phase: 1073741824 bytes asked for" out || { fail "the mapping:"; cat out; }
[ "$failed" = 0 ] && echo "memory: all cases pass"
exit "$failed"
