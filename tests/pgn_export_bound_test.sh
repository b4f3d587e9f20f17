#!/usr/bin/env bash
# The PGN export of a real collection stays the size of the tree: the given
# collections joined, exported with --large at 40 plies, minimum 2, with the
# table beside it. The PGN writes each of the table's moves once (as many
# moves as the table has rows) in at most 200 bytes a row, and pgn-extract,
# where installed, reads it without an error or a warning.
# Usage: pgn_export_bound_test.sh PROGRAM COLLECTION...
set -u
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat "$@" > "$work/games.pgn" || exit 1
mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config" VELLIX_CONSOLE=1
unset DISPLAY
cd "$work" || exit 1

"$program" --large --plies 40 --min-games 2 --export-pgn tree.pgn --export-tsv tree.tsv games.pgn < /dev/null \
  > run.out 2>&1 || { echo "the run failed:"; tail -5 run.out; exit 1; }
moves=$(sed -n 's/^ Tree written to .*: \([0-9]*\) moves$/\1/p' run.out)
rows=$(sed -n 's/^ Table written to .*: \([0-9]*\) rows$/\1/p' run.out)
bytes=$(stat -c %s tree.pgn)
echo "$rows rows, $moves moves, $bytes bytes in $(grep -c '^\[Event ' tree.pgn) games"
status=0
[ "$rows" = "$(($(wc -l < tree.tsv) - 1))" ] || { echo "the table holds other rows than it says"; status=1; }
[ "$moves" = "$rows" ] || { echo "$moves moves for $rows rows"; status=1; }
[ "$bytes" -le $((200 * rows)) ] || { echo "$bytes bytes, more than 200 a row"; status=1; }

checker=$(command -v pgn-extract || echo /usr/games/pgn-extract)
if [ -x "$checker" ]; then
  # Silent, it reports nothing unless something is wrong.
  "$checker" -r -s --quiet tree.pgn > report 2>&1
  [ -s report ] && { echo "pgn-extract reports:"; head -20 report; status=1; }
else
  echo "pgn-extract is not installed: its reading not checked"
fi
exit $status
