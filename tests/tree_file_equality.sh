#!/usr/bin/env bash
# A tree saved with --save-tree and opened with --tree gives the build's
# exports byte for byte and the build's browser in both views; the trees of
# four parts of the collection, merged with --merge-trees, give the exports
# of one run over the whole (the PGN but for its Event tag, which names the
# first part's games file).
# Usage: tree_file_equality.sh PROGRAM COLLECTION PLIES
set -u
program=$1
collection=$2
plies=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export XDG_CONFIG_HOME=$work VELLIX_CONSOLE=1
cp "$collection" all.pgn
status=0
fail() {
  echo "$1"
  status=1
}
run() { "$program" "$@" < "${input:-/dev/null}"; }

# The four parts hold a quarter of the games each, cut where a game begins.
awk -v parts=4 '
  /^\[Event / { starts[++n] = NR }
  { line[NR] = $0 }
  END {
    part = 0
    for (i = 1; i <= NR; ++i) {
      while (part < parts - 1 && i == starts[int(n * (part + 1) / parts) + 1]) ++part
      print line[i] > ("part" part ".pgn")
    }
  }' all.pgn
cat part0.pgn part1.pgn part2.pgn part3.pgn | cmp -s - all.pgn || { echo "the parts are not the collection"; exit 1; }

build=(--large --plies "$plies" --min-games 3)
run "${build[@]}" --save-tree all.tree --export-tsv built.tsv --export-pgn built.pgn all.pgn > built.txt ||
  { echo "the build failed:"; tail -5 built.txt; exit 1; }
run --tree all.tree --export-tsv opened.tsv --export-pgn opened.pgn > opened.txt || fail "opening the tree failed"
cmp -s built.tsv opened.tsv || fail "the TSV of the opened tree differs"
cmp -s built.pgn opened.pgn || fail "the PGN of the opened tree differs"

# The browser from the summary on: a walk down the first moves, a game,
# back to the start, a mark.
printf '1\n1\ng\n1\n\n\nr\n2\n1\nm\nl\nq\n' > walk
from_summary() { sed -n '/Number of Games/,$p'; }
for view in "" --explorer; do
  input=walk run "${build[@]}" $view all.pgn | from_summary > built.browse
  input=walk run --tree all.tree $view | from_summary > opened.browse
  # The explorer lists the games of a move by their numbers in the file:
  # its walk takes a number that few lists hold.
  [ -n "$view" ] || grep -q '^\[Event ' opened.browse || fail "the walk of the opened tree shows no game"
  cmp -s built.browse opened.browse || { fail "the browser ${view:-(paths)} of the opened tree differs:"; diff built.browse opened.browse | head -10; }
done

for k in 0 1 2 3; do
  run "${build[@]}" --save-tree "part$k.tree" "part$k.pgn" > "part$k.txt" || fail "the build of part $k failed"
done
run --merge-trees merged.tree part0.tree part1.tree part2.tree part3.tree > merged.txt || fail "the merge failed"
diff <(from_summary < built.txt | grep -v ' written to ') <(from_summary < merged.txt | grep -v ' written to ') > summary.diff ||
  { fail "the merge's summary or cycle report differs from the build's:"; head -10 summary.diff; }
run --tree merged.tree --export-tsv merged.tsv --export-pgn merged.pgn > /dev/null || fail "opening the merged tree failed"
cmp -s built.tsv merged.tsv || fail "the TSV of the merged tree differs"
cmp -s <(grep -v '^\[Event ' built.pgn) <(grep -v '^\[Event ' merged.pgn) || fail "the PGN of the merged tree differs"
exit $status
