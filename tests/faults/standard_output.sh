#!/usr/bin/env bash
# Standard output that cannot be written (a full device, a closed stream, a
# pipe whose reader is gone) ends a run that would have ended with 0 with
# exit 7, and only once its exports are written, byte for byte those of a
# run whose output is read. A run that failed otherwise keeps its own code.
# Usage: standard_output.sh PROGRAM DATA_DIR
set -u
program=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work" VELLIX_CONSOLE=1
unset DISPLAY
cd "$work" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Runs the program with standard output on a pipe whose reading end is
# closed before the program starts, so that its first write fails.
to_closed_pipe() {
  perl -e 'pipe(R, W) or die; close R; open(STDOUT, ">&", \*W) or die; close W;
           $SIG{PIPE} = "DEFAULT"; exec @ARGV or die' "$program" "$@"
}

# Each case: how output is sent, the mode, the exit code expected.
cases=(
  "> /dev/full|   |7"
  ">&-|           |7"
  "to_closed_pipe||7"
  "to_closed_pipe|--large|7"
)
args=(--plies 10 --min-games 2 --export-tsv tree.tsv --export-pgn tree.pgn "$data/London1851.pgn")
"$program" "${args[@]}" > reference.out 2>/dev/null
[ $? = 0 ] || { echo "the reference run failed"; exit 1; }
mv tree.tsv reference.tsv
mv tree.pgn reference.pgn
for c in "${cases[@]}"; do
  IFS='|' read -r output mode want <<< "$c"
  mode=$(echo $mode)
  if [[ $output == to_closed_pipe* ]]; then
    to_closed_pipe $mode "${args[@]}" 2> err
  else
    eval '"$program" $mode "${args[@]}"' "$output" 2> err
  fi
  code=$?
  what="${output% } ${mode:-default}"
  [ "$code" = "$want" ] || { fail "$what: exit $code, expected $want"; head -n 3 err; }
  cmp -s tree.tsv reference.tsv || fail "$what: the table was not written as by the reference run"
  cmp -s tree.pgn reference.pgn || fail "$what: the tree was not written as by the reference run"
  rm -f tree.tsv tree.pgn
done

# A run that stops incomplete (a full table: exit 3) keeps its code.
"$program" --plies 24 --min-games 5 "$data/Tal.pgn" < /dev/null > /dev/full 2>/dev/null
code=$?
[ "$code" = 3 ] || fail "the incomplete run: exit $code, expected 3"
# The help, and the version, to a full device.
"$program" --help > /dev/full
code=$?
[ "$code" = 7 ] || fail "--help: exit $code, expected 7"
"$program" --version >&-
code=$?
[ "$code" = 7 ] || fail "--version: exit $code, expected 7"
[ "$failed" = 0 ] && echo "standard output: all cases pass"
exit "$failed"
