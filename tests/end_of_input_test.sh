#!/usr/bin/env bash
# Input that ends at a prompt ends the prompt's line before the run ends, so
# that the shell's prompt starts a line of its own: at each prompt of the
# table, fed the answers before it and then end of input, the output ends
# with the prompt and a line end, and the run ends with its exit code.
set -u
program=$1
DATA=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export XDG_CONFIG_HOME="$work/config" VELLIX_CONSOLE=1
unset DISPLAY
cp "$DATA/browser_small.pgn" small.pgn
cp "$DATA/London1851.pgn" Trial.txt
printf '1.e4 e5 1-0\n\n1.d4 d5 0-1\n\n1.e4 e5 2.Ke3 1-0\n\n1.c4 1-0\n' > bad.pgn

# What is asked | arguments | answers typed before the end (printf) | exit code | the prompt, the last line
cases=(
  "games file name|||0| Enter Filename of ASCII games > "
  "plies|small.pgn||0| Plies,Minimum-games Options > "
  "help of the plies question|small.pgn|h\n|0| Press Enter to exit Help or type M for More > "
  "field editor after a name not found||nothere\n|1|            > "
  "browser|small.pgn|24,2\n|0| > "
  "browser after a batch start|--plies 24 --min-games 2 small.pgn||0| > "
  "browser help, Press Enter|small.pgn|24,2\nh\n|0| Press Enter to continue... "
  "game shown with its line|small.pgn|24,2\n1\n1\ng\n|0| (Enter) or type s-save, d-display > "
  "list of games|--explorer small.pgn|24,2\ng\n|0| (Enter) back to the moves, or type a game number > "
  "comment of a save|small.pgn|24,2\n1\ns\n\n|0| > "
  "line file name in the field editor|small.pgn|24,2\n1\ns\nx\n|0|           > "
  "browser after the board viewer|small.pgn|24,2\n1\nd\n|0| > "
  "diagnostics of a bad move|bad.pgn|\n|3| Diagnostics? y/n > "
  "terminating error|a b||4|Press Enter to Halt..."
)
status=0
for row in "${cases[@]}"; do
  IFS='|' read -r what args answers code prompt <<< "$row"
  read -ra words <<< "$args"
  # shellcheck disable=SC2059  # the answers are a printf format
  printf "$answers" | timeout 60 "$program" "${words[@]}" > out.txt 2> err.txt
  got=$?
  last=$(tail -n 1 out.txt)
  if [ "$(tail -c 1 out.txt | od -An -c | tr -d ' ')" != '\n' ]; then
    echo "$what: the output does not end its last line: $(tail -c 60 out.txt | cat -A)"
    status=1
  elif [ "$last" != "$prompt" ]; then
    echo "$what: the last line is '$last', not the prompt '$prompt'"
    status=1
  fi
  if [ "$got" != "$code" ]; then
    echo "$what: exit code $got, expected $code"
    status=1
  fi
done
exit $status
