# Shared by the benchmark scripts: the tools they run and the generated
# collection they share (kept in BENCH_DATA, default BUILD_DIR/bench-data).
# Source it after setting build (an absolute build folder) and work (a
# temporary folder of the script's own).

# Sets program, generator and checker; ends the script if one is missing.
find_bench_tools() {
  program=$build/quarnel
  generator=$build/generate_games
  checker=$(command -v pgn-extract || echo /usr/games/pgn-extract)
  for tool in "$program" "$generator" "$checker" /usr/bin/time; do
    [ -x "$tool" ] || { echo "missing $tool (make build; make deps)"; exit 1; }
  done
}

# Ends the script, as skipped, where this build has no large mode.
need_large_mode() {
  if ! "$program" --help 2>/dev/null | grep -q -- '--large'; then
    echo "skipped: this build of quarnel has no --large"
    exit 0
  fi
}

# Sets games to the file of $1 generated games, made where it is missing.
# A rebuilt generator makes it again only when it writes other games: every
# game has a seed of its own, so the first games of a new file are those of
# a sample of the same seed.
generated_games() {
  local count=$1 data=${BENCH_DATA:-$build/bench-data}
  mkdir -p "$data"
  games=$data/generated-$count.pgn
  if [ -s "$games" ] && [ "$generator" -nt "$games" ]; then
    "$generator" "$(( count < 20000 ? count : 20000 ))" "$work/sample.pgn" 2> /dev/null || exit 1
    if cmp -s -n "$(stat -c %s "$work/sample.pgn")" "$work/sample.pgn" "$games"; then touch "$games"; fi
  fi
  if [ ! -s "$games" ] || [ "$generator" -nt "$games" ]; then
    local start
    start=$(date +%s.%N)
    "$generator" "$count" "$games" || exit 1
    echo "generated $count games in $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }') s"
  fi
}
