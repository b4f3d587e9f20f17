#!/usr/bin/env bash
# The candidate table that README.md explains is the program's own: the
# block after "at `24,5` opens with:" must be what a run of London1851.pgn
# at 24,5 shows for the first move (trailing blanks aside). With --explorer,
# the block after "with `--explorer` at `24,5` starts with:" is the view by
# games of the same run.
# Usage: readme_candidate_table.sh PROGRAM README GAMES [--explorer]
set -u
program=$1 readme=$2 games=$3
view=()
sentence='at `24,5` opens with:'
title='Total Possible Paths'
if [ "${4:-}" = --explorer ]; then
  view=(--explorer)
  sentence='with `--explorer` at `24,5` starts with:'
  title='Games by Move'
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export XDG_CONFIG_HOME="$work"

# The indented block between the sentence and the first item of the explanation.
awk -v sentence="$sentence" 'index($0, sentence) {on = 1; next}
     on && /^- / {exit}
     on {print}' "$readme" | sed -e 's/^    //' -e 's/ *$//' | sed -e '/./,$!d' > readme
if [ ! -s readme ]; then
  echo "README.md has no block after \"$sentence\""
  exit 1
fi
printf '24,5\nq\n' | "$program" "${view[@]}" "$games" 2>/dev/null |
  sed -n "/$title/,/^ > /p" | sed -e '$d' -e 's/ *$//' > shown
# The README block ends with an empty line before the explanation.
echo >> shown
if ! diff readme shown; then
  echo "README.md's table differs from the program's output"
  exit 1
fi
