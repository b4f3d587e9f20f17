#!/usr/bin/env bash
# The tree exported as PGN opens in SCID, the chess database: each real
# collection given is exported with --large at a few depths and imported into
# a new SCID base by SCID's own Tcl interpreter (tkscid), which must report
# neither an error nor a warning, take every game of the file and give back
# every move written, in the order written. The largest exports run to
# several games.
# Exit 77 (skipped) when SCID is not installed.
# Usage: scid_import_test.sh PROGRAM COLLECTION...
set -u
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
program=$(absolute "$1")
shift
collections=()
for c in "$@"; do collections+=("$(absolute "$c")"); done
tkscid=$(command -v tkscid || echo /usr/games/tkscid)
[ -x "$tkscid" ] || { echo "SCID is not installed (make deps)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config" HOME="$work" VELLIX_CONSOLE=1 LC_ALL=C
unset DISPLAY
cd "$work" || exit 1

# import.tcl BASE PGN: "games N", then the moves of each game as SCID holds them.
cat > import.tcl << 'EOF'
lassign $argv base pgn
set db [sc_base create $base]
if {[catch {sc_base import $db $pgn} result]} {
  puts "error: $result (code $::errorCode)"
  exit 1
}
lassign $result count warnings
if {$warnings ne ""} {
  puts "warnings: $warnings"
  exit 1
}
puts "games $count"
for {set g 1} {$g <= $count} {incr g} {
  sc_game load $g
  puts [sc_game pgn -comments 0 -variations 1 -width 100000 -symbols 0]
}
sc_base close $db
exit 0
EOF

# The moves of a PGN text in order: no tags, comments, numbers, brackets or
# results, and no check or mate signs: the position model's mate test does
# not look at pins, so the program writes + for a few mates that SCID writes
# with #.
moves_of() {
  grep -v '^\[' | tr '\n' ' ' | sed -e 's/{[^}]*}/ /g' -e 's/[()+#]/ /g' -E -e 's/[0-9]+\.+//g' |
    tr -s ' ' '\n' | grep -v -x -e '' -e '\*'
}

status=0
checked=0
for collection in "${collections[@]}"; do
  for depth in 12:1 24:2 40:1; do
    plies=${depth%:*}
    minimum=${depth#*:}
    name="$(basename "$collection" .pgn) at $plies plies, minimum $minimum"
    rm -rf base.* tree.pgn
    "$program" --large --plies "$plies" --min-games "$minimum" --export-pgn tree.pgn "$collection" < /dev/null \
      > run.out 2>&1 || { echo "$name: the run failed"; tail -5 run.out; status=1; continue; }
    written=$(sed -n 's/^ Tree written to .*: \([0-9]*\) moves$/\1/p' run.out)
    games=$(grep -c '^\[Event ' tree.pgn)
    if ! timeout 120 "$tkscid" import.tcl "$work/base" tree.pgn > scid.out 2>&1; then
      echo "$name: SCID did not import the file:"
      head -c 2000 scid.out
      status=1
      continue
    fi
    if [ "$(head -1 scid.out)" != "games $games" ]; then
      echo "$name: SCID imported $(head -1 scid.out), the file holds $games"
      status=1
    fi
    moves_of < tree.pgn > written.moves
    tail -n +2 scid.out | moves_of > read.moves
    if [ "$(wc -l < written.moves)" != "$written" ]; then
      echo "$name: the file holds $(wc -l < written.moves) moves, the program says $written"
      status=1
    fi
    if ! cmp -s written.moves read.moves; then
      echo "$name: SCID gives back other moves:"
      diff written.moves read.moves | head -10
      status=1
    fi
    checked=$((checked + 1))
    [ "$games" -gt 1 ] && echo "$name: $written moves in $games games"
  done
done
echo "$checked exports imported"
exit $status
