#!/usr/bin/env bash
# Builds the seed corpora of the fuzz targets from the game collections in
# tests/data: a few games per file for the loader and the whole run, single
# move sections for extraction and annotation removal, bare move texts for
# the move parser, and typical answers for the two dialogue entries.
# Usage: make_seeds.sh DATA_DIR OUT_DIR
set -eu
data=$1
out=$2
rm -rf "$out"
mkdir -p "$out"/{load_games,read_modes,large_read,exports,whole_run,extract_moves,strip_annotations,apply_move_text}
mkdir -p "$out"/{run_entry,edit_field,line_file,dialogue,command_line,settings_file,tree_file}

for file in "$data"/*.pgn; do
  base=$(basename "$file" .pgn)
  # Cuts the file into games at the lines that end with a result token, and
  # writes chunks of three games, move sections and move lists.
  LC_ALL=C awk -v out="$out" -v base="$base" '
    function flush_game() {
      games[++n] = game; sections[n] = section
      game = ""; section = ""
    }
    {
      game = game $0 "\n"
      line = $0; sub(/\r$/, "", line)
      if (line !~ /^\[/ && line ~ /[^ \t]/) section = section (section == "" ? "" : "\r") line
      if (line ~ /(1-0|0-1|1\/2-1\/2|\*)[ \t]*$/) flush_game()
    }
    END {
      if (game != "") flush_game()
      for (k = 0; k < 8 && 3 * k + 1 <= n; k++) {
        chunk = games[3 * k + 1] games[3 * k + 2] games[3 * k + 3]
        printf "%s", chunk > (out "/load_games/" base "-" k); close(out "/load_games/" base "-" k)
        if (k < 3) {
          printf "\027\014%s", chunk > (out "/whole_run/" base "-" k); close(out "/whole_run/" base "-" k)
          printf "\010\001%s", chunk > (out "/exports/" base "-" k); close(out "/exports/" base "-" k)
        }
        if (k == 0) {
          printf "\127\014%s", chunk > (out "/whole_run/" base "-browse"); close(out "/whole_run/" base "-browse")
        }
      }
      for (g = 1; g <= 12 && g <= n; g++) {
        s = sections[g]
        printf "%s", s > (out "/extract_moves/" base "-" g); close(out "/extract_moves/" base "-" g)
        printf "%s", s > (out "/strip_annotations/" base "-" g); close(out "/strip_annotations/" base "-" g)
        gsub(/\r/, " ", s); gsub(/[0-9]+\.+/, " ", s)
        printf "%s", s > (out "/apply_move_text/" base "-" g); close(out "/apply_move_text/" base "-" g)
      }
    }' "$file"
done
# Both readings that remove annotations start from the loader's chunks and
# from games whose comments hold brackets, move numbers and results.
cp "$out"/load_games/* "$out"/read_modes/
tags='[Event "x"]\n[Result "1-0"]\n\n'
entry=0
for section in '1. e4 e5 2. Nf3 ({a)} 2. Nc3 Nf6) 2... Nc6 3. Bb5 a6 1-0' '1. e4 {see 1959).} e5 2. Nf3 Nc6 1-0' \
               '1.\ne4 e5 2. Nf3 Nc6 1-0' '1. e4 e5 $1(1... c5 2. Nf3) 2. Nf3 Nc6 1-0' \
               '{Intro: 1. d4 d5 is also good} 1. e4 e5 2. Nf3 Nc6 1-0' \
               '1. e4 e5 2. Nf3 Nc6 {He scored 8 1/2\nout of 11.} 1-0' \
               '1. e4 ; a line comment 1/2\n% escape 0-1\ne5 (1... c5 (1... e6) {x}) 2. d4 (0-1)'; do
  printf "$tags$section\n\n${tags}1. d4 d5 {[%%clk 0:01]} 2. c4 1/2-1/2\n" > "$out/read_modes/annotated-$((entry += 1))"
done
# Large mode on several threads reads the same chunks in stretches of a few
# bytes (the first byte the threads and a filter, the second the stretch).
for file in "$out"/read_modes/*; do
  { printf '\003\020'; cat "$file"; } > "$out/large_read/$(basename "$file")-5-threads"
  { printf '\206\001'; cat "$file"; } > "$out/large_read/$(basename "$file")-8-threads-filtered"
done
# Games that repeat positions drive the cycle handling; the second seed of
# each also browses the tree.
for file in "$data"/tree_*.pgn; do
  { printf '\027\014'; cat "$file"; } > "$out/whole_run/$(basename "$file" .pgn)-whole"
  { printf '\127\014'; cat "$file"; } > "$out/whole_run/$(basename "$file" .pgn)-browse"
done

entry=0
for answer in "" "24,5" "12,11 r" "50 l" "38 r" "r" "24,5,7" "h\nm\n" "H\n\n" "abc\n\n" " q " \
              "0" "1001,3" "24 ,, 5" "\t24\t5"; do
  printf "$answer" > "$out/run_entry/$((entry += 1))"
done
entry=0
for answer in "Trial.txt\n" "Trial.txt\nLondon1851.pgn\n" "Trial.txt\n  **\n\n" "Trial.txt\n*\n" \
              "Trial.txt\nx\n   \n" "games.pgn\nq\n" "a\n12345.txt\n\n" "\nnew\n"; do
  printf "$answer" > "$out/edit_field/$((entry += 1))"
done

# Saves into old line files: each answer at the existing-file question, with
# and without a game, a second save, a private mode and a symlink, over old
# content that holds Ctrl-Z bytes, long lines and lone CRs.
old=$(printf '\r\nold\032 comment\r\n1.d4 *\r\n%s\rlast' "$(printf 'x%.0s' $(seq 400))")
entry=0
for flags in '\000' '\004' '\005' '\006' '\007' '\014' '\024' '\064' '\104' '\134' '\037'; do
  printf "${flags}comment $((entry += 1))\n%s" "$old" > "$out/line_file/$entry"
done
head -c 3000 "$data/London1851.pgn" | { printf '\024a game file as old content\n'; cat; } > "$out/line_file/games"
# Command sequences through the browser and the prompts it opens.
entry=0
for script in "1\ns\n\nfirst\n1\nv\n\nsecond\n" "g\ns\n\nwith game\nd\n<\n<<\n>\nok\n" \
              "m\n1\n1\nj\ny\nr\nq\n" "s\n\na\nx\ns\nother.txt\n\n\no\nover\n" \
              "h\n\na\nl\n2\n1\n\n\n\nn\n" "s\n~inesQ7.txt\nnotes.txt\n\nc\ns\n\nq\n" \
              "v\n\n\x1a\nv\n\nsecond\ns\n\nthird\nd\n\x1b\n>>\n\n"; do
  printf "\002$script" > "$out/dialogue/$((entry += 1))"
done

# Command lines, their words apart at NUL bytes (written here as "|").
entry=0
for words in '--help' '-h|--version' '--plies|24|--min-games|5|games.pgn' '--options|r|--large|g.pgn' \
             '--player|Anderssen|--color|white|--since|1851|--until|1851.06.30|g.pgn' \
             '--min-elo|2400|--export-pgn|t.pgn|--export-tsv|./t.tsv|g.pgn' \
             '--export-tsv|t.tsv|--export-pgn|./t.tsv|g.pgn' '--|-dash.pgn|--plies' '--color|black' \
             '--since|2024.02.30' '--plies|1001' '--options|l|--export-pgn|t.pgn|g.pgn' '--bogus' ''; do
  entry=$((entry + 1))
  printf '%s' "$words" | tr '|' '\0' > "$out/command_line/$entry"
done
# Settings files: the first byte the key, the section's case, the mode and
# a link, the second the value.
entry=0
for file in '' '[Quarnel]\nleft=10\ntop=1\n' '; user settings\n[Desk]\nleft=1\n\n[quarnel]\r\nTOP = 3\r\nwidth=9\r\n\n[Last]\nx=1' \
            '[Other]\nleft=5\n[Quarnel]\n[Quarnel]\nleft=7\n' '[ Quarnel ]\nleft = -40 \ntop=abc\n=\n[\n]\n' \
            'left=3\n[Quarnel\nleft=4'; do
  for flags in '\000\001' '\003\377' '\015\200' '\047\020' '\066\177'; do
    printf "$flags$file" > "$out/settings_file/$((entry += 1))"
  done
done
# The tree file of the loader's chunks: as written, with a byte changed in
# the header and in a section, and the same with the checksums written again.
for file in "$out"/load_games/*-0; do
  base=$(basename "$file")
  { printf '\030\000'; cat "$file"; } > "$out/tree_file/$base"
  { printf '\030\001\010\000\000\000\002'; cat "$file"; } > "$out/tree_file/$base-version"
  { printf '\030\021\000\040\000\000\377'; cat "$file"; } > "$out/tree_file/$base-sealed"
done
