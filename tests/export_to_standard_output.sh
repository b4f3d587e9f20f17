#!/usr/bin/env bash
# An export named - goes to standard output with the very bytes of the file
# export, and the run's own text goes to standard error, the same text but
# for the line that names where the export went; in the default mode and
# with --large, one export or the other, the other to a file or not asked.
set -u
program=$1
games=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export XDG_CONFIG_HOME="$work/config"
cp "$games" games.pgn
status=0
fail() { echo "$*"; status=1; }

for mode in "" --large; do
  run=("$program" $mode --plies 24 --min-games 5)
  "${run[@]}" --export-pgn file.pgn --export-tsv file.tsv games.pgn > files.out 2> /dev/null || fail "$mode: files: exit $?"
  # The file runs' text with the line of the export named - said as the - run says it.
  for case in "pgn:-:" "tsv::-" "pgn:-:other.tsv" "tsv:other.pgn:-"; do
    IFS=: read -r kind pgn tsv <<< "$case"
    args=()
    [ -n "$pgn" ] && args+=(--export-pgn="$pgn")
    [ -n "$tsv" ] && args+=(--export-tsv "$tsv")
    "${run[@]}" "${args[@]}" games.pgn > out.$kind 2> err.txt || fail "$mode $case: exit $?"
    cmp -s out.$kind file.$kind || fail "$mode $case: standard output is not the file export"
    other=""
    [ "$kind" = pgn ] && [ -n "$tsv" ] && other=other.tsv
    [ "$kind" = tsv ] && [ -n "$pgn" ] && other=other.pgn
    [ -n "$other" ] && { cmp -s "$other" "file.${other#other.}" || fail "$mode $case: $other differs"; }
    expected=$(sed -e "s#^ \(Tree\|Table\) written to $work/file.$kind:# \1 written to standard output:#" \
                   -e "s#$work/file\.\(pgn\|tsv\):#$work/other.\1:#" files.out)
    [ -z "$other" ] && expected=$(grep -v "written to $work/" <<< "$expected")
    [ "$(cat err.txt)" = "$expected" ] || { fail "$mode $case: standard error differs:"; diff <(echo "$expected") err.txt; }
  done
done

# Both to standard output is refused as two exports to one file are.
"$program" --export-pgn - --export-tsv - games.pgn > out.txt 2> err.txt
code=$?
[ "$code" = 2 ] || fail "both to -: exit $code, expected 2"
[ -s out.txt ] && fail "both to -: standard output is not empty"
grep -qx "quarnel: --export-pgn and --export-tsv cannot both write to standard output (see quarnel --help)" err.txt \
  || fail "both to -: $(cat err.txt)"
# Standard output that takes nothing is an export not written.
"$program" --plies 8 --export-tsv - games.pgn > /dev/full 2> err.txt
code=$?
[ "$code" = 5 ] || fail "to /dev/full: exit $code, expected 5"
grep -qx " Could not write standard output: No space left on device" err.txt || fail "to /dev/full: $(tail -2 err.txt)"
exit $status
