#!/usr/bin/env bash
# A tree file cut short while the browser has it open never ends the run
# with a bus error: once the first table is shown the file is cut to its
# header, and the move chosen next ends the run with the cut told and exit 1,
# no table shown of what was read past the cut.
# Usage: tree_file_cut_while_open.sh PROGRAM DATA_DIR
set -u
program=$1
data=$2
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work VELLIX_CONSOLE=1
unset DISPLAY
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; exec 3>&-; rm -rf "$work"' EXIT
cd "$work" || exit 1

cp "$data/WorldChamp1886.pgn" wc.pgn
"$program" --large --plies 60 --min-games 3 --save-tree wc.tree wc.pgn < /dev/null > /dev/null ||
  { echo "the build failed"; exit 1; }
mkfifo in
"$program" --tree wc.tree < in > out 2>&1 &
pid=$!
exec 3> in
# The table and its prompt are written at once, before the run waits for
# an answer (at most 30 seconds).
for ((i = 0; i < 3000; ++i)); do
  grep -qF " White 1." out && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.01
done
grep -qF " White 1." out || { echo "the browser did not come"; cat out; exit 1; }
truncate -s 4096 wc.tree
printf '1\nq\n' >&3
exec 3>&-
wait "$pid"
code=$?
pid=
status=0
[ "$code" = 1 ] || { echo "exit $code, expected 1"; status=1; }
want=$(printf ' > \n %s was cut short while in use: a part of the tree file is missing' "$work/wc.tree")
[ "$(tail -n 2 out)" = "$want" ] || { echo "the run did not end with the cut told after the first table:"; tail -n 5 out; status=1; }
exit $status
