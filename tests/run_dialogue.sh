#!/usr/bin/env bash
# Runs one dialogue case: the real program in a fresh folder, fed the case's
# scripted input, its whole console output and exit code compared with the
# expected ones, and any written files compared byte for byte.
#
# A case folder holds:
#   input           standard input, as typed
#   expected        the whole console output
#   exit_code       expected exit code (default 0)
#   expected_stderr the whole error output (optional; otherwise not compared)
#   args            command-line parameters, one per line (optional)
#   setup           bash run in the work folder first; $DATA is tests/data, $QUARNEL
#                   the program (optional)
#   expected_files/ files that must exist afterwards with exactly these bytes (optional)
#   absent          names (or patterns) that must not exist afterwards, one per line (optional)
# The work folder's path appears as <work> in the expected outputs.
# UPDATE=1 rewrites expected, expected_stderr (where the case has one) and
# exit_code from the actual run, for review.
set -u
program=$1
case_dir=$(cd "$2" && pwd)
DATA=$(cd "$(dirname "$0")/data" && pwd)
QUARNEL=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
export DATA QUARNEL

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config"
export VELLIX_CONSOLE=1
unset DISPLAY

cd "$work" || exit 1
if [ -f "$case_dir/setup" ]; then
  bash "$case_dir/setup" || { echo "setup failed"; exit 1; }
fi
args=()
if [ -f "$case_dir/args" ]; then
  mapfile -t args < "$case_dir/args"
fi
input=/dev/null
[ -f "$case_dir/input" ] && input="$case_dir/input"

timeout 60 "$program" "${args[@]}" < "$input" > "$work/.actual" 2> "$work/.stderr"
code=$?
# The work folder's random name stands as <work> in the expected output.
LC_ALL=C sed -i "s|$work|<work>|g" "$work/.actual" "$work/.stderr"
want_code=0
[ -f "$case_dir/exit_code" ] && want_code=$(cat "$case_dir/exit_code")

if [ "${UPDATE:-}" = 1 ]; then
  cp "$work/.actual" "$case_dir/expected"
  [ -f "$case_dir/expected_stderr" ] && cp "$work/.stderr" "$case_dir/expected_stderr"
  [ "$code" != 0 ] && echo "$code" > "$case_dir/exit_code"
  echo "updated $case_dir"
  exit 0
fi

status=0
if ! cmp -s "$work/.actual" "$case_dir/expected"; then
  echo "console output differs from $case_dir/expected:"
  diff <(cat -A "$case_dir/expected") <(cat -A "$work/.actual") | head -60
  status=1
fi
if [ -f "$case_dir/expected_stderr" ] && ! cmp -s "$work/.stderr" "$case_dir/expected_stderr"; then
  echo "error output differs from $case_dir/expected_stderr:"
  diff <(cat -A "$case_dir/expected_stderr") <(cat -A "$work/.stderr") | head -20
  status=1
fi
if [ "$code" != "$want_code" ]; then
  echo "exit code $code, expected $want_code"
  cat "$work/.stderr"
  status=1
fi
if [ -d "$case_dir/expected_files" ]; then
  for f in "$case_dir/expected_files"/*; do
    name=$(basename "$f")
    if ! cmp -s "$f" "$work/$name"; then
      echo "file $name differs from the expected bytes:"
      diff <(cat -A "$f") <(cat -A "$work/$name" 2>&1) | head -40
      status=1
    fi
  done
fi
if [ -f "$case_dir/absent" ]; then
  while read -r name; do
    [ -n "$name" ] || continue
    for match in "$work"/$name; do
      [ -e "$match" ] && { echo "${match#"$work"/} should not exist"; status=1; }
    done
  done < "$case_dir/absent"
fi
exit $status
