#!/usr/bin/env bash
# A tree file spoilt while the browser has it open never ends the run with
# a bus error nor shows what it holds now: once a table is shown the file is
# changed under the run, and the command given next ends the run with the
# change told and exit 1, before anything it read since is shown. The
# changes: cut to its header; cut and grown back to its size (zeros where
# the tree was, at the size it had); one byte written over in place. The
# commands: a move (its candidate table), the explorer's list of games, the
# boards of the line.
# Usage: tree_file_cut_while_open.sh PROGRAM DATA_DIR
set -u
program=$1
data=$2
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work VELLIX_CONSOLE=1
unset DISPLAY
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; exec 3>&-; rm -rf "$work"' EXIT
# A run that has ended leaves the commands written to it unread: the write
# fails, and the checks of its exit and output below tell the case.
trap '' PIPE
cd "$work" || exit 1

cp "$data/WorldChamp1886.pgn" wc.pgn
"$program" --large --plies 60 --min-games 3 --save-tree saved.tree wc.pgn < /dev/null > /dev/null ||
  { echo "the build failed"; exit 1; }
size=$(stat -c %s saved.tree)
cut_message=" $work/wc.tree was cut short while in use: a part of the tree file is missing"
written_message=" $work/wc.tree was written to while in use: what was read of it is not the tree"
cut="truncate -s 4096 wc.tree"

# Whether the output holds text and ends with the prompt: the run then
# waits for an answer. A table's heading is written before its rows are
# read from the tree, which a change made meanwhile would end the run in.
waits_after() { grep -qF "$1" out && [ "$(tail -c 3 out)" = " > " ]; }

# Waits (at most 30 seconds) until waits_after.
await() {
  for ((i = 0; i < 3000; ++i)); do
    waits_after "$1" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  waits_after "$1"
}

status=0
# One case: the option of the view, the commands before the change and the
# text that shows they are done, the change (a command run on wc.tree), the
# command after it, and the last lines expected: the prompt it answered,
# what the command writes before it reads the tree, and the change told.
expect_end() {
  local view=$1 before=$2 shown=$3 change=$4 after=$5 want=$6 code
  local case="$view ${before//$'\n'/ } / $change / $after"
  cp saved.tree wc.tree
  rm -f in
  mkfifo in
  "$program" --tree wc.tree $view < in > out 2>&1 &
  pid=$!
  exec 3> in
  await " White 1." || { echo "$case: the browser did not come"; cat out; status=1; return; }
  if [ -n "$before" ]; then
    printf '%s\n' "$before" >&3 2>/dev/null
    await "$shown" || { echo "$case: the commands before the change did not end"; cat out; status=1; return; }
  fi
  sleep 0.02  # a time of writing the run can tell from the one it opened
  eval "$change"
  printf '%s\nq\n' "$after" >&3 2>/dev/null
  exec 3>&-
  wait "$pid"
  code=$?
  pid=
  [ "$code" = 1 ] || { echo "$case: exit $code, expected 1"; status=1; }
  if [ "$(tail -n "$(printf '%s\n' "$want" | wc -l)" out)" != "$want" ]; then
    echo "$case: the run did not end with the change told before what it read:"
    tail -n 5 out
    status=1
  fi
}

expect_end "" "" "" "$cut" 1 " > "$'\n'"$cut_message"
expect_end "" "" "" "truncate -s 0 wc.tree && truncate -s $size wc.tree" 1 " > "$'\n'"$written_message"
expect_end "" "" "" "printf x | dd of=wc.tree bs=1 seek=5000 conv=notrunc status=none" 1 " > "$'\n'"$written_message"
# The list of games says the line first: the start, 1*.
expect_end --explorer "" "" "$cut" g " > "$'\n'"1*"$'\n\n'"$cut_message"
expect_end "" 1 " Black 1..." "$cut" d " > "$'\n'"$cut_message"
exit $status
