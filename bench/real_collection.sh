#!/usr/bin/env bash
# Writes a collection of real games: the games of every collection in
# tests/data, in turn, until there are GAMES of them. Cuts every collection
# into games where the reader does: at a line whose last word is a result
# token (the Ctrl-Z that ends one of them is dropped, as it would end the
# input).
# Usage: real_collection.sh GAMES OUTPUT
set -u
games=$1
output=$2
root=$(cd "$(dirname "$0")/.." && pwd)
LC_ALL=C awk -v wanted="$games" '
  BEGIN { split("1-0 1/2-1/2 1/2 0-1 (1-0) (0-1) (draw) 1:0 0:1 0.5 (DRAW) * DRAW Draw \275-\275 \253-\273 +-+ 4:4", t, " ")
          for (i in t) token[t[i]] = 1 }
  { gsub(/\032/, ""); game = game $0 "\n"
    line = $0; sub(/\r$/, "", line)
    if (line !~ /\]$/ && NF > 0) { last = $NF; sub(/\r$/, "", last); if (last in token) { games[++n] = game; game = "" } } }
  END { for (g = 0; g < wanted; g++) printf "%s\n", games[g % n + 1] }' \
  "$root"/tests/data/{London1851,Capablanca,Morphy,WorldChamp1886,Lasker,CURIO,Tal,tata-2017}.pgn > "$output"
