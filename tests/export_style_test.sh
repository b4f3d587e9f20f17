#!/usr/bin/env bash
# A collection rewritten in the styles online servers export (export_style.awk)
# and read with option r gives the same summary as the collection without
# annotations read plainly.
#
#   export_style_test.sh PROGRAM FILE PLIES
#
# FILE is a collection in tests/data. One that holds annotations is first
# cleaned with pgn-extract, the independent PGN tool, and is then also read
# as it is with option r; without pgn-extract that case is skipped (exit 77).
# Where pgn-extract is at hand it also confirms that each rewritten file holds
# the same games as the clean one.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source_file=$here/data/$2
plies=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config" VELLIX_CONSOLE=1 LC_ALL=C
unset DISPLAY
cd "$work" || exit 1

pgn_extract=$(command -v pgn-extract || echo /usr/games/pgn-extract)
[ -x "$pgn_extract" ] || pgn_extract=""
games_of() { "$pgn_extract" -s -C -N -V -o "$2" "$1" 2> /dev/null; }

# The four summary lines of a run; a run without them fails the test.
summary() {
  printf '%s\nq\n' "$2" | timeout 120 "$program" "$1" > run.out 2>&1
  grep -E '^ (Number of Games|Total Positions|Total Unique Moves|Total Move Transitions) ' run.out && return
  echo "no summary for $1 ($2):" >&2
  cat run.out >&2
  exit 1
}

annotated=""
if grep -v '^\[' "$source_file" | grep -q '[{($]'; then
  [ -n "$pgn_extract" ] || { echo "pgn-extract not found: skipped"; exit 77; }
  games_of "$source_file" clean.pgn
  annotated=$source_file
else
  cp "$source_file" clean.pgn
fi
[ -n "$pgn_extract" ] && games_of clean.pgn clean.games
status=0
for style in server compact; do
  awk -v style="$style" -f "$here/export_style.awk" clean.pgn > "$style.pgn" || exit 1
  for mark in '\[%clk ' '[0-9]\.\.\. ' '\$[1-6] ' '( \?[0-9][0-9]*\. '; do
    grep -q "$mark" "$style.pgn" || { echo "$style style holds no '$mark'"; status=1; }
  done
  if [ -n "$pgn_extract" ]; then
    games_of "$style.pgn" "$style.games"
    cmp -s clean.games "$style.games" || { echo "$style style does not hold the same games"; status=1; }
  fi
done

expected=$(summary clean.pgn "$plies,5") || exit 1
echo "$expected"
# compare FILE WHAT [LINES]: the summary of FILE with option r, or only the
# summary lines that match LINES, is the clean collection's.
compare() {
  local actual want
  actual=$(summary "$1" "$plies,5 r") || { status=1; return; }
  want=$expected
  if [ -n "${3:-}" ]; then
    actual=$(grep -E "$3" <<< "$actual")
    want=$(grep -E "$3" <<< "$expected")
  fi
  if [ "$actual" != "$want" ]; then
    echo "$2 with option r differs:"
    diff <(echo "$want") <(echo "$actual")
    status=1
  fi
}
compare server.pgn "server style"
compare compact.pgn "compact style"
# pgn-extract writes some moves otherwise (Nc5 for N3c5), so the count of
# distinct move texts may differ from the annotated file's.
[ -n "$annotated" ] && compare "$annotated" "the annotated file" 'Games|Positions|Transitions'
exit $status
