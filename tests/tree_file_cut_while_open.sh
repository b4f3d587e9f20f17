#!/usr/bin/env bash
# A tree file spoilt while the browser has it open never ends the run with
# a bus error nor shows what it holds now: once the first table is shown
# the file is changed under the run, and the move chosen next ends the run
# with the change told and exit 1, no table shown of what was read since.
# The changes: cut to its header; cut and grown back to its size (zeros
# where the tree was, at the size it had); one byte written over in place.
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
"$program" --large --plies 60 --min-games 3 --save-tree saved.tree wc.pgn < /dev/null > /dev/null ||
  { echo "the build failed"; exit 1; }
size=$(stat -c %s saved.tree)
cut_message=" $work/wc.tree was cut short while in use: a part of the tree file is missing"
written_message=" $work/wc.tree was written to while in use: what was read of it is not the tree"

status=0
# One case: the change (a command run on wc.tree) and the last line expected.
expect_end() {
  local change=$1 want=$2 code
  cp saved.tree wc.tree
  rm -f in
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
  grep -qF " White 1." out || { echo "$change: the browser did not come"; cat out; status=1; return; }
  sleep 0.02  # a time of writing the run can tell from the one it opened
  eval "$change"
  printf '1\nq\n' >&3
  exec 3>&-
  wait "$pid"
  code=$?
  pid=
  [ "$code" = 1 ] || { echo "$change: exit $code, expected 1"; status=1; }
  if [ "$(tail -n 2 out)" != "$(printf ' > \n%s' "$want")" ]; then
    echo "$change: the run did not end with the change told after the first table:"
    tail -n 5 out
    status=1
  fi
}

expect_end "truncate -s 4096 wc.tree" "$cut_message"
expect_end "truncate -s 0 wc.tree && truncate -s $size wc.tree" "$written_message"
expect_end "printf x | dd of=wc.tree bs=1 seek=5000 conv=notrunc status=none" "$written_message"
exit $status
