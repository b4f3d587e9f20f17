#!/usr/bin/env bash
# The candidate table that README.md explains is the program's own: the
# block after "at `24,5` opens with:" must be what a run of London1851.pgn
# at 24,5 shows for the first move (trailing blanks aside).
set -u
program=$1 readme=$2 games=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export XDG_CONFIG_HOME="$work"

# The indented block between the sentence and the first item of the explanation.
awk '/at `24,5` opens with:/ {on = 1; next}
     on && /^- / {exit}
     on {print}' "$readme" | sed -e 's/^    //' -e 's/ *$//' | sed -e '/./,$!d' > readme
printf '24,5\nq\n' | "$program" "$games" 2>/dev/null |
  sed -n '/Total Possible Paths/,/^ > /p' | sed -e '$d' -e 's/ *$//' > shown
# The README block ends with an empty line before the explanation.
echo >> shown
if ! diff readme shown; then
  echo "README.md's candidate table differs from the program's output"
  exit 1
fi
