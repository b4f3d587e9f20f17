#!/usr/bin/env bash
# QUARNEL_THREADS asks for threads up to a bound (four a core, at most 1024),
# and threads that cannot be started leave their work to the others: a run
# that asks for 100000 threads, and one where a thread's stack takes most of
# the address space (ulimit -s and -v, so that only a few threads start),
# give the output and the export of a run on one thread. The limits are
# skipped under the sanitizers, whose address space does not fit them.
# Usage: threads.sh PROGRAM GENERATOR
set -u
program=$1
generator=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work" VELLIX_CONSOLE=1
unset DISPLAY
cd "$work" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

"$generator" --seed 6 20000 games.pgn > /dev/null 2>&1 || { echo "the generator failed"; exit 1; }

# Runs the program with what follows as the environment's changes and
# limits; output, export and exit code are kept under the name given.
run_as() {
  local name=$1
  shift
  (eval "$*" '"$program" --large --plies 16 --min-games 3 --export-tsv tree.tsv games.pgn' > out 2> err)
  echo $? > "$name.code"
  mv out "$name.out"
  mv err "$name.err"
  mv tree.tsv "$name.tsv" 2>/dev/null
}
same_as_one() {
  local name=$1
  [ "$(cat "$name.code")" = 0 ] || { fail "$name: exit $(cat "$name.code")"; cat "$name.err"; return; }
  cmp -s one.out "$name.out" || { fail "$name: another output"; diff one.out "$name.out" | head; }
  cmp -s one.tsv "$name.tsv" || fail "$name: another export"
  [ -s "$name.err" ] && { fail "$name wrote to standard error:"; head -n 3 "$name.err"; }
}

run_as one QUARNEL_THREADS=1
grep -q 'Number of Games        : 20000' one.out || { echo "not the run expected"; cat one.out; exit 1; }
run_as many QUARNEL_THREADS=100000
same_as_one many
if [ -z "${QUARNEL_SANITIZED:-}" ]; then
  run_as stacks 'ulimit -s 1000000 && ulimit -v 6000000 &&' QUARNEL_THREADS=32
  same_as_one stacks
fi
[ "$failed" = 0 ] && echo "threads: all cases pass"
exit "$failed"
