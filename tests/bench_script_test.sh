#!/usr/bin/env bash
# The benchmark against pgn-extract, run small: both modes reach their first
# candidate table and report a ratio, large mode finds the same tree on one
# thread and on three, and a second run takes the generated file it kept.
# Exit 77 (skipped) when pgn-extract is not installed.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
checker=$(command -v pgn-extract || echo /usr/games/pgn-extract)
[ -x "$checker" ] || { echo "pgn-extract is not installed (make deps)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A build folder of its own, so that the generator can be made newer than
# the file it wrote.
build=$work/build
mkdir "$build"
ln -s "$(cd "$1" && pwd)/quarnel" "$build/quarnel"
cp "$1/generate_games" "$build/generate_games"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
run() {
  BENCH_DATA=$work/data BENCH_THREADS="1 3" bash "$root/bench/against_pgn_extract.sh" "$build" 3000 1 > "$work/$1" 2>&1 ||
    { fail "the benchmark ended with $?:"; cat "$work/$1"; }
}

run first
grep -q '^default mode, 3990 real games, 8 plies .* ratio [0-9.]* ' "$work/first" ||
  fail "no default-mode figure"
if ! grep -q '^skipped: this build of quarnel has no --large$' "$work/first"; then
  [ "$(grep -v -- '--explorer' "$work/first" | grep -c '^large mode, 3000 generated games .* ratio [0-9.]* ')" = 2 ] ||
    fail "not one large-mode figure for each thread count"
  grep -q '^large mode, 3000 generated games.*--explorer.* ratio [0-9.]* ' "$work/first" ||
    fail "no large-mode figure with --explorer"
  [ "$(grep -c '^large mode peak memory: [1-9][0-9]* MB' "$work/first")" = 2 ] || fail "no peak memory"
  grep -q '^generated 3000 games' "$work/first" || fail "the first run did not generate its file"
  # The summaries of the large runs, after the default one.
  positions=$(grep '^ Total Positions' "$work/first" | sed 1d | sort -u | wc -l)
  [ "$positions" = 1 ] || fail "one thread and three give other trees"
  touch -d '+1 second' "$build/generate_games"
  run second
  grep -q '^generated' "$work/second" && fail "the second run generated the file again"
fi
[ $failed = 0 ] && echo "the benchmark runs small in both modes"
exit $failed
