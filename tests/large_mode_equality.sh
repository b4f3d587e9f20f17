#!/usr/bin/env bash
# Large mode holds the same conversation: for every collection of tests/data
# at every depth the default tables hold it, the whole standard output of a
# run with --large, walking a few plies into the tree and showing a game,
# is the default mode's, but for the line of progress dots. A depth the
# default mode cannot finish (a full table, a work-area warning) is left
# out; every collection must be compared at some depth.
set -u
program=$1
data=$(cd "$(dirname "$0")/data" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work" VELLIX_CONSOLE=1
unset DISPLAY
cd "$work" || exit 1

status=0
for file in "$data"/*.pgn; do
  compared=0
  for plies in 5 10 16 24; do
    printf '%s\n%s,5 r\n1\n2\n1\nG\n\nq\n' "$file" "$plies" > input
    # Both runs at once: each ends with the pause after " Done".
    "$program" < input 2>/dev/null | grep -v '^ \.*$' > default.out &
    "$program" --large < input 2>/dev/null | grep -v '^ \.*$' > large.out
    wait
    if grep -qE 'Processing Incomplete|Terminating error|Warning\(|FError' default.out; then continue; fi
    compared=$((compared + 1))
    if ! cmp -s default.out large.out; then
      echo "$(basename "$file") at $plies plies: --large differs"
      diff default.out large.out | head -20
      status=1
    fi
  done
  if [ $compared = 0 ]; then
    echo "$(basename "$file"): no depth the default mode finishes"
    status=1
  fi
  echo "$(basename "$file"): $compared depths compared"
done
exit $status
