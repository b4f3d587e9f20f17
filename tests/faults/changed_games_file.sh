#!/usr/bin/env bash
# A games file that changes under a large-mode run never kills it with a bus
# error. Cut short while the run reads it (the run is stopped the moment the
# file is mapped and the file cut then, so that the loading reads on past
# the cut), the run ends with the change and exit 1; the replay's reading is
# checked so in tests/run. Cut short or written again after loading, the
# browser's G says so in place of the game and the browser goes on.
# Usage: changed_games_file.sh PROGRAM GENERATOR DATA_DIR
set -u
program=$1
generator=$2
data=$3
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work" VELLIX_CONSOLE=1
unset DISPLAY
pid=
trap '[ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null; exec 3>&-; rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Waits until out holds text, while the program runs (at most 30 seconds).
await() {
  for ((i = 0; i < 3000; ++i)); do
    grep -qF -- "$1" out && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}

# The browser: the answers up to the second move, then the change, then G
# and Q. want is the change told, or empty where the game is to be shown.
browse_after() {
  local change=$1 want=$2
  cp "$data/browser_small.pgn" small.pgn
  # No output of the case before may be taken for this run's: the run
  # empties out only once it has opened its input.
  rm -f in out && mkfifo in
  "$program" --large < in > out 2>&1 &
  pid=$!
  exec 3> in
  printf 'small.pgn\n24,2\n1\n1\n' >&3
  await " White 2." || { fail "$change: the browser did not come"; cat out; return; }
  eval "$change"
  printf 'g\nq\n' >&3
  exec 3>&-
  wait "$pid"
  local code=$?
  pid=
  [ "$code" = 0 ] || fail "$change: exit $code, expected 0"
  if [ -z "$want" ]; then
    grep -qF "changed while" out && fail "$change: a change was told"
    grep -qxF '[White "Alpha"]' out || { fail "$change: the game as loaded was not shown"; cat out; }
    return
  fi
  grep -qxF " The games file changed while it was read: $want" out || { fail "$change: no change told"; cat out; }
  grep -qF "s-save" out && fail "$change: a game of the changed file was shown"
  # The browser went on to the Q typed after G.
  [ "$(tail -n 1 out)" = " Done" ] || fail "$change: the browser did not go on"
}
size=$(stat -c %s "$data/browser_small.pgn")
alpha=$(grep -bo Alpha "$data/browser_small.pgn" | head -n 1 | cut -d: -f1)
browse_after 'truncate -s 0 small.pgn' "small.pgn shrank from $size to 0 bytes"
browse_after "printf Gamma | dd of=small.pgn bs=1 seek=$alpha conv=notrunc status=none; touch -d '+1 minute' small.pgn" \
  "small.pgn was written to"
# Another file put in its place leaves the one loaded as it was.
browse_after 'sed -i s/Alpha/Gamma/ small.pgn' ""

# The whole run: a file of games enough that the run reads its mapping for
# a good while after the mapping appears. A run that had read it all before
# the cut could only end normally: it is tried again.
"$generator" --seed 5 100000 games.pgn > /dev/null 2>&1 || { echo "the generator failed"; exit 1; }
size=$(stat -c %s games.pgn)
cut=$((size / 2))
told=0
for attempt in 1 2 3; do
  cp games.pgn run.pgn
  "$program" --large --plies 24 --min-games 5 --export-tsv tree.tsv run.pgn > out 2>&1 &
  pid=$!
  maps=
  while kill -0 "$pid" 2>/dev/null; do
    read -r -d '' maps < "/proc/$pid/maps"
    [[ $maps == *"$work/run.pgn"* ]] && break
  done
  kill -STOP "$pid" 2>/dev/null
  truncate -s "$cut" run.pgn
  kill -CONT "$pid" 2>/dev/null
  wait "$pid"
  code=$?
  pid=
  [ "$code" = 0 ] && continue
  [ "$code" = 1 ] || { fail "the run cut short ended with $code, expected 1"; cat out; break; }
  grep -qxF " The games file changed while it was read: $work/run.pgn shrank from $size to $cut bytes" out ||
    { fail "the run cut short did not tell the change"; cat out; }
  grep -qF "Number of Games" out && fail "the run cut short went on to the summary"
  told=1
  break
done
[ "$failed" = 1 ] || [ "$told" = 1 ] || fail "no run read the file after it was cut"
[ "$failed" = 0 ] && echo "changed games file: all cases pass"
exit "$failed"
