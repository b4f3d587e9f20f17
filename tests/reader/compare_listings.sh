#!/usr/bin/env bash
# Sets Quarnel's listing of the games read (list_read_games) beside
# pgn-extract's (pgn_extract_games.sh) and prints the games of one that the
# other lacks, with a count of each; exit 1 when pgn-extract has a game
# that Quarnel does not use.
# Usage: compare_listings.sh QUARNEL_LISTING PGN_EXTRACT_LISTING
set -u
ours=$(mktemp)
trap 'rm -f "$ours"' EXIT
# Moves are compared by piece and target square: the two programs write the
# disambiguation of a move (Nge2, Ne2), a promotion (e8Q, e8=Q) and an en
# passant capture (dxc6ep, dxc6) each its own way.
plain() { sed -E 's/\b([NBRQK])[a-h]?[1-8]?x?([a-h][1-8])/\1\2/g; s/=//g; s/([a-h][1-8])(ep|e\.p\.)/\1/g'; }
grep -v ' left out: ' "$1" | cut -d' ' -f2- | plain > "$ours"
# A game without moves gives no tree.
grep ' ' "$2" | plain > "$ours.theirs"
diff "$ours" "$ours.theirs" > "$ours.diff"
missing=$(grep -c '^>' "$ours.diff")
extra=$(grep -c '^<' "$ours.diff")
echo "games used: $(wc -l < "$ours"), read by pgn-extract with moves: $(wc -l < "$ours.theirs")"
echo "read by pgn-extract, not used: $missing; used, not read so by pgn-extract: $extra"
cat "$ours.diff"
rm -f "$ours.diff" "$ours.theirs"
[ "$missing" = 0 ]
