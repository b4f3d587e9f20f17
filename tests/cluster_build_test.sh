#!/usr/bin/env bash
# tools/cluster-build on a local Dask cluster against one --large run over
# the games concatenated: the table export and the summary of the tree it
# writes are those of the one run.
#   parts:  generated games with games left out among them, one file cut
#           into parts, and three files (the first cut) in their order;
#   kill:   a worker process killed (SIGKILL) while it runs a part: the part
#           runs again elsewhere and the tree is the same;
#   bad:    a missing file, or a folder in a file's place: the build stops
#           with that file's error, exit 1, and leaves no tree and no work
#           folder.
# Exit 77 (skipped) where Dask is not installed (make deps).
# Usage: cluster_build_test.sh MODE PROGRAM GENERATOR
set -u
mode=$1
program=$2
generator=$3
tool=$(cd "$(dirname "$0")/.." && pwd)/tools/cluster-build
/usr/bin/python3 -c 'import distributed' 2> /dev/null || { echo "python3-distributed is not installed (make deps)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export XDG_CONFIG_HOME="$work"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
plies=12
min_games=3

# The summary and the table of a tree: the export run's console output but
# the lines that name files.
table_of() {
  local tree=$1 out=$2
  "$program" --tree "$tree" --export-tsv "$out.tsv" < /dev/null > "$out.console" 2>&1 ||
    { fail "the tree $tree could not be exported:"; cat "$out.console"; }
  summary_of "$out.console" > "$out.summary"
}

# A run's console output but the lines that name files and the blank ones.
summary_of() {
  grep -v -e 'game file >' -e 'written to' -e '^ *$' "$1"
}

# The table of one run over the files concatenated.
whole_run() {
  cat "$@" > whole.pgn
  "$program" --large --plies $plies --min-games $min_games --export-tsv whole.tsv whole.pgn < /dev/null > whole.console 2>&1 ||
    { fail "the one run failed:"; cat whole.console; }
  summary_of whole.console > whole.summary
}

# A cluster build's tree against the one run's.
expect_whole_tree() {
  local tree=$1
  table_of "$tree" cluster
  cmp -s whole.tsv cluster.tsv || { fail "the table differs:"; diff whole.tsv cluster.tsv | head -10; }
  cmp -s whole.summary cluster.summary || { fail "the summary differs:"; diff whole.summary cluster.summary; }
  [ -z "$(ls -A folder)" ] || fail "the work folder was left: $(ls -A folder)"
}

cluster_build() {
  /usr/bin/python3 "$tool" --program "$program" --plies $plies --min-games $min_games --work "$work/folder" "$@"
}

# Generated games with games left out among them: their numbers and lines
# are the whole file's in any part.
mkdir folder
"$generator" --seed 3 3000 generated.pgn > /dev/null 2>&1 || { echo "the generator failed"; exit 1; }
printf '[Event "no move one"]\n\ne4 e5 1-0\n\n[Event "lost"]\n\n1.c4 e5 1-O\n\n' > left_out.pgn
awk -v bad="$(cat left_out.pgn)" '/^\[Event / && ++games % 1000 == 1 { print bad "\n" } { print }' \
  generated.pgn > games.pgn
case $mode in
parts)
  # Games left out at the end too.
  cat games.pgn left_out.pgn > cut.pgn
  whole_run cut.pgn
  cluster_build --workers 3 --parts 7 --out cut.tree cut.pgn > build.out 2> build.err ||
    { fail "the build failed:"; cat build.err; }
  grep -q "^cluster-build: $work/cut.tree: 3000 games, 7 parts, 3 workers, [0-9.]* s$" build.out ||
    fail "no report line: $(cat build.out)"
  grep -q 'parts 7/7, merges 1/1' build.err || fail "no progress: $(cat build.err)"
  expect_whole_tree cut.tree

  # The games of a file in three parts, then two files whole. (A game left
  # incomplete at the end of a file would be text after its last game, where
  # the concatenation reads it as a game without a result.)
  "$generator" --seed 4 400 small.pgn > /dev/null 2>&1
  "$generator" --seed 5 300 smaller.pgn > /dev/null 2>&1
  whole_run games.pgn small.pgn smaller.pgn
  cluster_build --workers 2 --parts 4 --fan-in 2 --out files.tree games.pgn small.pgn smaller.pgn > build.out 2>&1 ||
    { fail "the build of three files failed:"; cat build.out; }
  grep -q "files.tree: 3700 games, 5 parts, 2 workers" build.out || fail "not the parts expected: $(cat build.out)"
  expect_whole_tree files.tree
  ;;
kill)
  whole_run games.pgn
  CLUSTER_BUILD_TEST_PART_SLEEP=4 cluster_build --workers 3 --parts 6 --out killed.tree games.pgn > build.out 2>&1 &
  build=$!
  running=
  for _ in $(seq 300); do
    running=$(ls folder/*/running 2> /dev/null | head -1)
    [ -n "$running" ] && break
    sleep 0.1
  done
  if [ -z "$running" ]; then
    fail "no part ran"
  else
    kill -KILL "$running" && echo "killed the worker $running while it ran a part" || fail "the worker $running could not be killed"
  fi
  wait $build || { fail "the build failed after a worker was killed:"; cat build.out; }
  expect_whole_tree killed.tree
  ;;
bad)
  mkdir folder.pgn
  for bad in missing.pgn folder.pgn; do
    cluster_build --workers 2 --parts 4 --out bad.tree games.pgn "$bad" > build.out 2> build.err
    status=$?
    [ $status = 1 ] || fail "$bad: exit $status"
    grep -q "^cluster-build: .*$work/$bad" build.err || { fail "$bad: no error naming it:"; cat build.err; }
    [ -e bad.tree ] && fail "$bad: the tree was written"
    [ -z "$(ls -A folder)" ] || fail "$bad: the work folder was left: $(ls -A folder)"
  done
  ;;
*)
  echo "unknown mode $mode"
  exit 2
  ;;
esac
exit $failed
