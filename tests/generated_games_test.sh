#!/usr/bin/env bash
# The game generator's output, checked by an independent reader: pgn-extract
# reads every game without an error or a warning, and writes back the very
# move texts it was given (so the notation is the standard one: origins only
# where needed, check and mate signs, promotions). The same seed gives the
# same file, and the program itself reads every game and finds no game that
# repeats a board.
# Exit 77 (skipped) when pgn-extract is not installed.
set -u
generator=$1
program=$2
checker=$(command -v pgn-extract || echo /usr/games/pgn-extract)
[ -x "$checker" ] || { echo "pgn-extract is not installed (make deps)"; exit 77; }
games=2000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

"$generator" --seed 7 "$games" games.pgn || { echo "the generator failed"; exit 1; }
"$generator" --seed 7 "$games" again.pgn && cmp -s games.pgn again.pgn || fail "the same seed gave another file"
"$generator" --seed 8 "$games" other.pgn && ! cmp -s games.pgn other.pgn || fail "another seed gave the same file"
[ "$(grep -c '^\[Event ' games.pgn)" = "$games" ] || fail "the file does not hold $games games"

"$checker" --quiet -o checked.pgn games.pgn 2> checker.err
status=$?
[ $status = 0 ] || fail "pgn-extract ended with $status"
[ -s checker.err ] && { fail "pgn-extract reported:"; head -20 checker.err; }
[ "$(grep -c '^\[Event ' checked.pgn)" = "$games" ] || fail "pgn-extract wrote $(grep -c '^\[Event ' checked.pgn) games of $games"
# The move texts and results in order, without move numbers or line breaks.
moves() { grep -v '^\[' "$1" | tr -s ' \n' '\n\n' | grep -v -e '^[0-9]*\.$' -e '^$'; }
moves games.pgn > given
moves checked.pgn > written
cmp -s given written || { fail "pgn-extract writes other move texts:"; diff given written | head -10; }

# Default mode, 8 plies: every game read, no pause.
printf '8,5\n\nq\n' > input
XDG_CONFIG_HOME=$work VELLIX_CONSOLE=1 timeout 60 "$program" games.pgn < input > output 2>&1
grep -q "^ Number of Games        :  $games\$" output || { fail "the program did not read all games:"; tail -20 output; }
grep -q 'Press Enter to continue' output && fail "the program paused on a game"

# The loop scan, 24 plies: no game brings back a board of its own.
printf '24,5 l\n\nq\n' > input
XDG_CONFIG_HOME=$work VELLIX_CONSOLE=1 timeout 60 "$program" games.pgn < input > output 2>&1
grep -q '^ No repeating moves found$' output || { fail "the loop scan found games that repeat a board:"; sed -n '/Scanning/,$p' output | head -20; }

[ $failed = 0 ] && echo "$games generated games pass pgn-extract and the program"
exit $failed
