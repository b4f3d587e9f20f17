#!/usr/bin/env bash
# Large mode holds the same conversation: for one collection at every depth
# given where the default tables hold it, the whole standard output of a run
# with --large, walking a few plies into the tree and showing a game, is the
# default mode's, but for the progress dots, which large mode leaves out.
# With --explorer both runs show the view by games, and the walk also goes
# back a move and pages through the games of a position.
# The large runs take one, three and every core in turn. A depth the default mode cannot finish
# (a full table, a work-area warning) is left out, and so is one where it
# waits for Enter before a third restart of the analysis, which large mode
# does not; the collection must be compared at some depth.
# Usage: large_mode_equality.sh PROGRAM [--explorer] COLLECTION PLIES...
set -u
program=$1
shift
view=()
walk='1\n2\n1\nG\n\nq\n'
if [ "$1" = --explorer ]; then
  view=(--explorer)
  walk='1\n2\nb\n1\nG\n\n\nq\nq\n'
  shift
fi
file=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work" VELLIX_CONSOLE=1
unset DISPLAY
cd "$work" || exit 1

status=0
compared=0
threads=(1 3 "")
run=0
for plies in "$@"; do
  printf '%s\n%s,5 r\n%b' "$file" "$plies" "$walk" > input
  # Both runs at once: each ends with the pause after " Done".
  # Large mode writes no dots: they are taken out of the default mode's line.
  "$program" "${view[@]}" < input 2>/dev/null | sed -E 's/^ \.+/ /' > default.out &
  QUARNEL_THREADS=${threads[run % 3]} "$program" --large "${view[@]}" < input 2>/dev/null > large.out
  wait
  run=$((run + 1))
  if grep -qE 'Processing Incomplete|Terminating error|Warning\(|FError|Press enter to try again' default.out; then
    continue
  fi
  if ! grep -q 'Number of Games' default.out; then
    echo "$(basename "$file") at $plies plies: the default mode did not load the file"
    exit 1
  fi
  if [ ${#view[@]} -gt 0 ] && ! grep -q 'Games by Move' default.out; then
    echo "$(basename "$file") at $plies plies: no view by games"
    exit 1
  fi
  compared=$((compared + 1))
  if ! cmp -s default.out large.out; then
    echo "$(basename "$file") at $plies plies: --large differs"
    diff default.out large.out | head -20
    status=1
  fi
done
if [ $compared = 0 ]; then
  echo "$(basename "$file"): no depth the default mode finishes"
  exit 1
fi
echo "$(basename "$file"): $compared of $# depths compared"
exit $status
