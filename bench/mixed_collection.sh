#!/usr/bin/env bash
# Writes a mixed collection as real files come: the real games of tests/data
# (comments, variations, clock comments, CRLF and LF lines among them),
# repeated and rewritten with annotations of their own (comments, $n signs,
# variations, Black move numbers, ! and ? signs), generated games, and among
# them games a reader has to leave out: no move one, a bad move, a broken
# result, and games from a set-up position (FEN tag). The counts of each
# kind are printed at the end.
# Usage: mixed_collection.sh GAMES OUTPUT [BUILD_DIR]
set -u
games=${1:?usage: mixed_collection.sh GAMES OUTPUT [BUILD_DIR]}
output=${2:?usage: mixed_collection.sh GAMES OUTPUT [BUILD_DIR]}
build=${3:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
generator=$build/generate_games
[ -x "$generator" ] || { echo "no generator at $generator (make build)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$root/bench/real_collection.sh" $((games * 2 / 3 + 1)) "$work/real.pgn"
"$generator" --seed 14 $((games / 3 + games / 50 + 2)) "$work/generated.pgn" || exit 1

LC_ALL=C awk -v wanted="$games" -v real="$work/real.pgn" -v generated="$work/generated.pgn" \
  -v summary="$work/summary" '
  # A header line starts with "[" or, as in one real file, ends with "]".
  function header(line) { return line ~ /^\[/ || line ~ /\]\r?$/ }
  # The next game of a file: its lines up to the header of the one after.
  function next_game(file,    line, g, moves) {
    g = ahead[file]; ahead[file] = ""; moves = 0
    while ((getline line < file) > 0) {
      if (header(line) && moves) { ahead[file] = line "\n"; return g }
      if (!header(line) && line !~ /^\r?$/) moves = 1
      g = g line "\n"
    }
    return g
  }
  # Splits a game at its first move line: head (tags and blank lines), body.
  function split_game(g) {
    match(g, /\n[^[\n\r]/)
    head = substr(g, 1, RSTART); body = substr(g, RSTART + 1)
  }
  function replace_first(text, from, to,    at) {
    at = index(text, from)
    return at ? substr(text, 1, at - 1) to substr(text, at + length(from)) : text
  }
  # "12. Nf3 Nc6" becomes "12. Nf3 12... Nc6", in either "12. Nf3" or "12.Nf3" style.
  function black_numbers(text,    lines, n, i, line, cr, words, w, j, out, number, white) {
    n = split(text, lines, "\n"); out = ""
    for (i = 1; i <= n; i++) {
      line = lines[i]; cr = sub(/\r$/, "", line) ? "\r" : ""
      w = split(line, words, " "); line = ""
      for (j = 1; j <= w; j++) {
        if (words[j] ~ /^[0-9]+\./) {
          number = words[j]; sub(/\..*/, "", number); white = words[j] ~ /^[0-9]+\.$/ ? 0 : 1
        } else if (number != "" && !white) {
          white = 1
        } else if (number != "" && words[j] ~ /^[a-hNBRQKO]/) {
          words[j] = number "... " words[j]; number = ""
        }
        line = line (j > 1 ? " " : "") words[j]
      }
      out = out line cr (i < n ? "\n" : "")
    }
    return out
  }
  function rewritten(g, k) {
    split_game(g)
    if (body ~ /[{(]/ || k % 6 == 0) return g
    if (k % 6 == 1) return head replace_first(body, " 3.", " {a comment, with (brackets) and a [%clk 0:10:00] inside} 3.")
    if (k % 6 == 2) return head replace_first(replace_first(body, " 5.", " $1 5."), " 9.", " $14 9.")
    if (k % 6 == 3) return head replace_first(body, " 6.", " (5... a6 6. a3 (6. h3 h6)) 6.")
    if (k % 6 == 4) return head black_numbers(body)
    return head replace_first(replace_first(body, " 7.", "!? 7."), " 11.", "? 11.")
  }
  function setup_game(n) {
    if (n % 3 == 0) return "[Event \"Trap\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"-\"]\n[White \"White\"]\n[Black \"Black\"]\n[Result \"0-1\"]\n[SetUp \"1\"]\n[FEN \"r1bqkbnr/pppp1ppp/8/4p3/2BnP3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4\"]\n\n4. Nxe5 Qg5 5. Nxf7 Qxg2 6. Rf1 Qxe4+ 7. Be2 Nf3# 0-1\n\n"
    if (n % 3 == 1) return "[Event \"Puzzle\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"-\"]\n[White \"White\"]\n[Black \"Black\"]\n[Result \"1-0\"]\n[SetUp \"1\"]\n[FEN \"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\"]\n\n1. Rd8# 1-0\n\n"
    return "[Event \"Puzzle\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"-\"]\n[White \"White\"]\n[Black \"Black\"]\n[Result \"0-1\"]\n[SetUp \"1\"]\n[FEN \"3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1\"]\n\n1... Rd1# 0-1\n\n"
  }
  # Games to leave out, every 50th from game 20 on, the kinds in turn.
  function left_out(n,    g) {
    if (n % 4 == 3) { count["set-up position (FEN tag)"]++; return setup_game(int(n / 4)) }
    g = next_game(generated); split_game(g)
    if (n % 4 == 0) { count["no move one"]++; sub(/^1\. [^ ]+ [^ ]+ /, "", body) }
    if (n % 4 == 1) { count["a bad move (3. Kd5)"]++; sub(/ 3\. [^ ]+/, " 3. Kd5", body) }
    if (n % 4 == 2) { count["a broken result (1-O)"]++; sub(/ (1-0|0-1|1\/2-1\/2)\n\n$/, " 1-O\n\n", body) }
    return head body
  }
  BEGIN {
    for (i = 1; i <= wanted; i++) {
      if (i % 50 == 20) { printf "%s", left_out(left++); continue }
      if (i % 3 < 2) { printf "%s", rewritten(next_game(real), kept++); count["real"]++ }
      else { printf "%s", next_game(generated); count["generated"]++ }
    }
    printf "%d games: %d real (rewritten in turn), %d generated; to be left out: %d (", wanted, count["real"], count["generated"], left > summary
    split("no move one|a bad move (3. Kd5)|a broken result (1-O)|set-up position (FEN tag)", kinds, "|")
    for (k = 1; k <= 4; k++) printf "%d %s%s", count[kinds[k]], kinds[k], k < 4 ? ", " : ")\n" > summary
  }' > "$output" || exit 1
cat "$work/summary"
