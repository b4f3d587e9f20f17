#!/usr/bin/env bash
# The games pgn-extract reads with their moves, listed as list_read_games
# lists Quarnel's: result, then the first PLIES moves without check, mate and
# annotation signs. Games from a set-up position (a FEN tag) are left out.
# Usage: pgn_extract_games.sh FILE PLIES
set -u
file=$1
plies=$2
pgn_extract=$(command -v pgn-extract || echo /usr/games/pgn-extract)
"$pgn_extract" -s -C -N -V -7 -w 1000000 --nomovenumbers "$file" 2>/dev/null |
  awk -v plies="$plies" '
    /^\[FEN / { fen = 1; next }
    /^\[/ { next }
    /^$/ { next }
    {
      if (fen) { fen = 0; next }
      n = split($0, w, " ")
      line = w[n]
      for (i = 1; i < n && i <= plies; i++) { m = w[i]; gsub(/[+#]/, "", m); line = line " " m }
      print line
    }'
