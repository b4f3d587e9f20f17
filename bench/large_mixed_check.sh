#!/usr/bin/env bash
# Large mode on a mixed collection as real files come (bench/mixed_collection.sh):
# read whole at 24 plies without a pause, the games left out reported, and
# the tree usable: a line followed, saved to the line file and its boards
# shown. Skipped, and said so, while the program has no --large.
# Usage: large_mixed_check.sh [BUILD_DIR] [GAMES]
set -u
build=${1:-build}
games=${2:-30000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
program=$build/quarnel
[ -x "$program" ] || { echo "no program at $program"; exit 1; }
if ! "$program" --help 2>/dev/null | grep -q -- '--large'; then
  echo "skipped: this build of quarnel has no --large"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$root/bench/mixed_collection.sh" "$games" "$work/mixed.pgn" "$build" > "$work/summary" || exit 1
cat "$work/summary"
# The file at its prompt (so that the line file is written in the work
# folder), plies; follow the first move twice; save the line (Enter at the
# file name and at the comment); show its boards, step back once, close; quit.
printf 'mixed.pgn\n24,5\n1\n1\ns\n\n\nd\n<\n\nq\n' > "$work/input"
start=$(date +%s.%N)
(cd "$work" && XDG_CONFIG_HOME=$work VELLIX_CONSOLE=1 timeout 600 "$program" --large < input > output 2> stderr)
status=$?
echo "run: $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s, exit $status"

failed=0
fail() { echo "FAIL: $*"; failed=1; }
out=$work/output
[ $status = 0 ] || fail "exit code $status"
grep -q 'Press Enter to continue' "$out" && fail "the run paused"
grep -q 'Processing Incomplete' "$out" && fail "the run ended incomplete"
grep -E 'Number of Games|Total Positions|Total Unique Moves|Total Move Transitions' "$out"
read_games=$(sed -n 's/^ Number of Games *: *\([0-9]*\)$/\1/p' "$out")
left_out=$(sed -n 's/.*to be left out: \([0-9]*\).*/\1/p' "$work/summary")
expected=$((games - left_out))
[ "${read_games:-0}" -ge "$expected" ] || fail "read ${read_games:-no} games, expected at least $expected"
grep -q 'Total Possible Paths' "$out" || fail "no candidate table"
grep -q 'LinesQ7.txt written' "$out" || fail "the line was not saved"
grep -qE '^1\.[^ ]+ [^ ]+ \*'$'\r''$' "$work/LinesQ7.txt" 2>/dev/null || fail "the line file does not hold the line of two moves"
grep -q '^ Board 3 of 3$' "$out" && grep -q '^ Board 2 of 3$' "$out" || fail "the boards were not shown"
grep -q '^ Done$' "$out" || fail "the run did not end with \" Done\""
if [ $failed != 0 ]; then
  echo "--- output (head and tail)"; head -40 "$out"; echo ...; tail -40 "$out"
  echo "--- standard error"; tail -5 "$work/stderr"
  exit 1
fi
echo "large mode read the mixed collection whole; the tree was walked, a line saved and its boards shown"
