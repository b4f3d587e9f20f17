# Rewrites a games file without annotations in the style online servers
# export games, for comparing runs on the two (tests/export_style_test.sh).
#
#   awk -v style=server -f export_style.awk clean.pgn > server.pgn
#   awk -v style=compact -f export_style.awk clean.pgn > compact.pgn
#
# server:  the whole move section on one line, LF line ends,
#          1. e4 { [%clk 0:03:00] } 1... e5 { [%eval 0.3] [%clk 0:02:58] } ...
# compact: move sections wrapped at 79 columns, CR LF line ends,
#          1. e4 {[%clk 0:02:59.9]} 1... e5 {[%clk 0:02:58.1]} ...
# Both write Black's move number again after every comment or side line, put
# "$n" signs after some moves and a side line after some others. A game keeps
# its tags, moves and result; its move numbers are written afresh. Long games
# get a comment after fewer of their moves, so that every game's text stays
# within the 7000 characters a game may hold.
BEGIN {
  if (style != "server" && style != "compact") {
    print "style must be server or compact" > "/dev/stderr"
    exit 2
  }
  split("1-0 0-1 1/2-1/2 1/2 * (1-0) (0-1) (draw) 1:0 0:1 0.5 (DRAW) DRAW Draw +-+ 4:4", list, " ")
  for (k in list) isResult[list[k]] = 1
  eol = style == "compact" ? "\r\n" : "\n"
  budget = 6900
  inMoves = 0
}

# A Ctrl-Z byte ends the input, as it does for the program.
{
  if (ended) exit
  sub(/\r$/, "")
  if ((stop = index($0, "\032")) > 0) {
    $0 = substr($0, 1, stop - 1)
    ended = 1
  }
}

# Tag lines before the moves; the rest up to a line that ends with a result
# token is the move section.
!inMoves && /^\[/ { tags[++tagCount] = $0; next }
NF == 0 { next }
{
  inMoves = 1
  last = $NF
  terminator = (last in isResult) && $0 !~ /\]$/
  words = terminator ? NF - 1 : NF
  for (w = 1; w <= words; ++w) AddWord($w)
  if (terminator) WriteGame(last)
}

END {
  if (tagCount > 0 || plies > 0) WriteGame("")
}

# A move, or a move number to be dropped (1. 12... or 1.e4 with its move).
function AddWord(word) {
  if (word ~ /^[0-9]+\.+/) sub(/^[0-9]+\.+/, "", word)
  else if (word ~ /^[0-9]+$/) word = ""
  if (word != "") moves[++plies] = word
}

function WriteGame(result,   k, density, section, length_) {
  length_ = 0
  for (k = 1; k <= tagCount; ++k) length_ += length(tags[k]) + 1
  for (density = 1; ; ++density) {
    section = MoveSection(density, result)
    if (length_ + length(section) <= budget || density > plies) break
  }
  for (k = 1; k <= tagCount; ++k) printf "%s%s", tags[k], eol
  if (tagCount > 0) printf "%s", eol
  printf "%s%s%s", (style == "compact" ? Wrap(section) : section), eol, eol
  ++games
  tagCount = 0
  plies = 0
  inMoves = 0
}

# The move text of the current game with a comment after every density-th ply.
function MoveSection(density, result,   out, ply, number, white, annotated, side) {
  out = ""
  annotated = 0
  for (ply = 1; ply <= plies; ++ply) {
    number = int((ply + 1) / 2)
    white = ply % 2 == 1
    if (white) out = out (out == "" ? "" : " ") number ". " moves[ply]
    else out = out " " (annotated ? number "... " : "") moves[ply]
    if ((ply + games) % 7 == 3) out = out " $" (1 + (ply + games) % 6)
    annotated = (ply + games) % density == 0
    if (annotated) out = out " " Comment(ply)
    side = (ply + games) % 11 == 5
    if (side) out = out " " SideLine(ply, number, white)
    annotated = annotated || side
  }
  return out (result == "" ? "" : " " result)
}

function Comment(ply,   left, eval_) {
  left = 180 - int(ply / 2) * 3 - (ply * 7) % 5
  if (left < 0) left = 0
  eval_ = ply % 3 == 0 ? "[%eval " (ply % 2 ? "-" : "") (ply % 4) "." (ply % 10) (ply % 7) "] " : ""
  if (style == "compact") return "{" eval_ "[%clk 0:" Clock(left) "." (ply % 10) "]}"
  return "{ " eval_ "[%clk 0:" Clock(left) "] }"
}

function Clock(seconds) { return sprintf("%02d:%02d", int(seconds / 60), seconds % 60) }

# A side line that replays the move just played, with a comment and, now and
# then, a line of its own inside it.
function SideLine(ply, number, white,   head, inner) {
  head = white ? number ". " : number "... "
  if (style == "compact") {
    inner = ply % 3 == 0 ? " (" head moves[ply] ")" : ""
    return "(" head moves[ply] " {a side line}" inner ")"
  }
  inner = ply % 3 == 0 ? " ( " head moves[ply] " )" : ""
  return "( " head moves[ply] " { a side line }" inner " )"
}

# Lines of at most 79 characters, broken at blanks.
function Wrap(text,   out, line, n, parts, k) {
  n = split(text, parts, " ")
  out = ""
  line = ""
  for (k = 1; k <= n; ++k) {
    if (line != "" && length(line) + 1 + length(parts[k]) > 79) {
      out = out line eol
      line = parts[k]
    } else {
      line = line (line == "" ? "" : " ") parts[k]
    }
  }
  return out line
}
