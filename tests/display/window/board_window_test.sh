#!/usr/bin/env bash
# The board window for real, under Xvfb: the probe shows boards through
# PASSBOARDS, xdotool presses keys and clicks the buttons, and every
# screenshot is checked pixel by pixel by the probe. Exits 77 (skipped) when
# a tool is missing.
#   board_window_test.sh <probe> <quarnel> <test data folder>
set -u
probe=$1
quarnel=$2
data=$3
for tool in Xvfb xdotool xwd xwininfo convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/deps.sh installs it)"; exit 77; }
done

work=$(mktemp -d)
probe_pid=
xvfb_pid=
cleanup() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb() {  # depth: sets DISPLAY and xvfb_pid
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "800x600x$1" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "SKIP: Xvfb did not start"; cat "$work/xvfb.log"; exit 77; }
  export DISPLAY=":$(cat "$work/display")"
}
start_xvfb 24
export XDG_CONFIG_HOME="$work/config"
unset VELLIX_CONSOLE
settings="$XDG_CONFIG_HOME/quarnel.ini"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

find_window() {  # sets wid
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Chess Display Board$' | head -1)
  [ -n "$wid" ] || { echo "FAIL: no board window appeared"; cat "$work/probe.out"; exit 1; }
  xdotool windowfocus --sync "$wid"
}

open_window() {  # one|game|plain [calls]
  "$probe" show "$@" >"$work/probe.out" 2>&1 </dev/null &
  probe_pid=$!
  find_window
}

# The window's painting follows the input a moment later: retry for a while.
check() {  # what one|game|plain index enabled focus caption
  local out
  for _ in $(seq 30); do
    xwd -id "$wid" -silent | convert xwd:- ppm:"$work/shot.ppm"
    out=$("$probe" check "$work/shot.ppm" "$2" "$3" "$4" "$5" "$6") && return
    sleep 0.1
  done
  fail "$1:"$'\n'"$out"
}

# In the smallest window the buttons lie 50 apart from (18, 292), 20 high.
click() {  # button 0..4, repeated
  for _ in $(seq "${2:-1}"); do
    xdotool mousemove --window "$wid" $((18 + 50 * $1 + 25)) 302 click 1
    sleep 0.05
  done
}

place() { xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "," y}'; }
size() { xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

wait_closed() {  # what
  for _ in $(seq 50); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$probe_pid" 2>/dev/null; then fail "$1: the window did not close"; kill "$probe_pid"; fi
  wait "$probe_pid" 2>/dev/null
  probe_pid=
  grep -qx 'PASSBOARDS returned 1' "$work/probe.out" || fail "$1: $(cat "$work/probe.out")"
}

saved_place() { awk -F= '/^\[/ {s = ($0 == "[Quarnel]")} s && $1 == "left" {l=$2} s && $1 == "top" {t=$2} END {print l "," t}' "$settings"; }
saved_size() { awk -F= '/^\[/ {s = ($0 == "[Quarnel]")} s && $1 == "width" {w=$2} s && $1 == "height" {h=$2} END {print w "x" h}' "$settings"; }

# Twenty plies with an en-passant capture (ply 5) and castling (plies 10, 11).
open_window game
[ "$(place)" = "10,1" ] || fail "without settings the window opens at $(place), not 10,1"
[ "$(size)" = "274x318" ] || fail "without settings the window opens at $(size), not 274x318"
last="10...Nb4, White to move"
start="Start, White to move"
check "opens on the last board" game 20 11100 2 "$last"
xdotool key Tab
check "Tab skips the disabled > and >>" game 20 11100 0 "$last"
xdotool key Tab Tab Tab
check "Tab cycles back to <<" game 20 11100 0 "$last"
click 0
check "<< shows the starting position; focus leaves a disabled button" game 0 00111 2 "$start"
xdotool key Tab
check "Tab from OK goes to >" game 0 00111 3 "$start"
xdotool key Tab Tab
check "Tab skips the disabled << and <" game 0 00111 2 "$start"
click 3
check "> steps to the board after 1. e4" game 1 11111 3 "1.e4, Black to move"
click 3 4
check "> over the en-passant capture" game 5 11111 3 "3.exd6, Black to move"
click 3 5
check "> over Black's castling" game 10 11111 3 "5...O-O, White to move"
click 3
check "> over White's castling" game 11 11111 3 "6.O-O, Black to move"
click 4
check ">> shows the last board" game 20 11100 2 "$last"
click 1
check "< steps back" game 19 11111 1 "10.Qd3, Black to move"
click 1 10
check "< back over both castlings" game 9 11111 1 "5.Bc4, Black to move"
click 1 5
check "< back over the en-passant capture" game 4 11111 1 "2...d5, White to move"
xdotool windowmove --sync "$wid" 123 77
xdotool key Return
wait_closed "Enter on <"
[ "$(saved_place)" = "123,77" ] || fail "settings hold $(saved_place), not 123,77"
[ "$(saved_size)" = "274x318" ] || fail "settings hold the size $(saved_size), not 274x318"

open_window one
[ "$(place)" = "123,77" ] || fail "the window reopened at $(place), not 123,77"
check "one board: every stepping button disabled" one 0 00100 2 "$start"
xdotool key Tab Tab
check "one board: Tab keeps the focus on OK" one 0 00100 2 "$start"
xdotool windowmove --sync "$wid" 200 150
"$probe" delete "$wid"
wait_closed "window manager close request"
[ "$(saved_place)" = "200,150" ] || fail "settings hold $(saved_place), not 200,150"

open_window game
xdotool key Tab
xdotool key KP_Enter
wait_closed "keypad Enter on <<"

# Resized, the window shows the board grown to fill it; the arrows, Home
# and End step as the buttons do, Escape closes, and the size is kept with
# the place. A block without moves numbers the moves alone.
open_window plain
# Moved first, so that the grown window lies wholly on the 800 x 600 screen.
xdotool windowmove --sync "$wid" 40 30
xdotool windowsize --sync "$wid" 640 560
[ "$(size)" = "640x560" ] || fail "the window was resized to $(size), not 640x560"
check "the board grown with the window" plain 20 11100 2 "10..., White to move"
"$probe" lower-right "$work/shot.ppm" || fail "the lower right part of the grown window shows no board"
xdotool key Left
check "Left steps like <" plain 19 11111 2 "10., Black to move"
xdotool key Home
check "Home goes to the first board like <<" plain 0 00111 2 "$start"
xdotool key Left
check "Left at the first board does nothing" plain 0 00111 2 "$start"
xdotool key Right
check "Right steps like >" plain 1 11111 2 "1., Black to move"
xdotool key End
check "End goes to the last board like >>" plain 20 11100 2 "10..., White to move"
xdotool key Escape
wait_closed "Escape"
[ "$(saved_place)" = "40,30" ] || fail "settings hold $(saved_place), not 40,30"
[ "$(saved_size)" = "640x560" ] || fail "settings hold the size $(saved_size), not 640x560"

open_window game
[ "$(place),$(size)" = "40,30,640x560" ] || fail "the window reopened at $(place),$(size), not 40,30,640x560"
check "reopened at its size" game 20 11100 2 "$last"
xdotool key KP_Left
check "keypad Left steps like <" game 19 11111 2 "10.Qd3, Black to move"
xdotool windowsize --sync "$wid" 300 560
check "narrowed: the width sets the squares" game 19 11111 2 "10.Qd3, Black to move"
xdotool key Escape
wait_closed "Escape on the narrowed window"

# A saved place off the screen: the window opens wholly on the 800 x 600
# screen, and that is the place saved when it closes.
printf '[Quarnel]\nleft=-30000\ntop=30000\n' >"$settings"
open_window one
[ "$(place)" = "0,282" ] || fail "a saved place of -30000,30000 opens the window at $(place), not 0,282"
xdotool key Return
wait_closed "Enter on the clamped window"
[ "$(saved_place)" = "0,282" ] || fail "settings hold $(saved_place) after the clamped window, not 0,282"

# The program's blocks carry their moves: D on the line 1.e4 e5 of Morphy's
# games names its last move, and the boards of a game that followed it name
# the game's first move.
caption() {  # what caption
  local out
  for _ in $(seq 30); do
    xwd -id "$wid" -silent | convert xwd:- ppm:"$work/shot.ppm"
    out=$("$probe" caption "$work/shot.ppm" "$2") && return
    sleep 0.1
  done
  fail "$1:"$'\n'"$out"
}
window_gone() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Chess Display Board$' >/dev/null || return
    sleep 0.1
  done
  fail "the program's board window did not close"
}
cp "$data/Morphy.pgn" "$work/games.pgn"
mkfifo "$work/answers"
(cd "$work" && exec timeout 60 "$quarnel" <"$work/answers" >"$work/probe.out" 2>&1) &
probe_pid=$!
exec 4>"$work/answers"
printf 'games.pgn\n\n\n\nD\n' >&4
find_window
caption "D on the line 1.e4 e5" "1...e5, White to move"
xdotool key Escape
window_gone
printf 'G\nD\n' >&4
find_window
xdotool key Home Right
caption "the boards of a game of the line, one step from its start" "1.e4, Black to move"
xdotool key Escape
window_gone
printf 'Q\n' >&4
exec 4>&-
wait "$probe_pid" || fail "the program ended with exit code $?: $(tail -5 "$work/probe.out")"
probe_pid=

# No display at all: the boards go to the console, and the call still returns 1.
out=$(env -u DISPLAY "$probe" show one </dev/null)
case "$out" in
  *" Board 1 of 1"*"PASSBOARDS returned 1") ;;
  *) fail "without a display the console viewer should show the board: $out" ;;
esac

# The display goes away while the window is open: the call says so and
# returns, and the next call, with no display left, shows the console viewer.
open_window game 2
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
for _ in $(seq 50); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$probe_pid" 2>/dev/null; then fail "losing the display: the call did not return"; kill "$probe_pid"; fi
wait "$probe_pid"
code=$?
probe_pid=
out=$(cat "$work/probe.out")
case "$out" in
  *" The board window is closed: its display was lost"*"PASSBOARDS returned 1"*" Board 21 of 21"*"PASSBOARDS returned 1") ;;
  *) fail "losing the display should close the window and go on:"$'\n'"$out" ;;
esac
[ "$code" = 0 ] || fail "losing the display ended the probe with exit code $code"

# A display whose pixels are no colour values cannot take the board window:
# nothing is shown, PASSBOARDS returns 0 and the program reports it.
start_xvfb 8
out=$("$probe" show one 2>&1)
[ "$out" = "PASSBOARDS returned 0" ] || fail "on an 8-bit display: $out"
cp "$data/Morphy.pgn" "$work/games.pgn"
out=$(cd "$work" && printf 'games.pgn\n\nD\n\n\n' | timeout 20 "$quarnel" 2>&1)
case "$out" in
  *"Could not access Vellix.DLL"*) ;;
  *) fail "the program should report that the board window failed:"$'\n'"$(echo "$out" | tail -5)" ;;
esac

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "board window: all checks passed"
