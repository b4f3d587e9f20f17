#include <algorithm>

#include "games/char_runs.h"
#include "games/move_text.h"
#include "support/error_reports.h"
#include "support/text_utils.h"

namespace {

MoveCells dialogueCells;

// After the blank at i that ended Black's move: do digits follow up to a dot,
// a blank or the end of the move section?
bool MoveNumberFollows(const std::string& g, int i, int end) {
  if (g[i] != ' ') Terminate("Logic (darerozar) 375");
  int k = i + 1;
  while (k < end && IsDigit(g[k])) ++k;
  return k == end || g[k] == '.' || g[k] == ' ';
}

enum class Expect { MoveNumber, WhiteMove, BlackMove };

}  // namespace

MoveText MakeMoveText(std::string_view text) {
  MoveText move;
  move.length = static_cast<uint8_t>(std::min<std::size_t>(text.size(), MoveTextMax));
  std::copy_n(text.data(), move.length, move.chars);
  return move;
}

std::string_view TextOf(const MoveText& move) { return {move.chars, move.length}; }

bool operator==(const MoveText& a, const MoveText& b) { return TextOf(a) == TextOf(b); }

const MoveText& ExtractedMove(int16_t n) { return dialogueCells.cells[n - 1]; }

int16_t ExtractMoves(int16_t limit, const GameEntry& game) { return ExtractMoves(limit, game, dialogueCells); }

int16_t ExtractMoves(int16_t limit, const GameEntry& game, MoveCells& into) {
  std::string& work = into.work;  // the move section being cut, with separator and token
  int16_t inForce = std::min(limit, MaxPlies);
  if (inForce <= 0) return 0;
  work.assign(game.text, game.moveStart, std::string::npos);
  // A move number at a line end reads as one with the move on the next line.
  int end = game.moveLength - DropRunsAfter(work, '\r', '.');
  end = std::min(end, static_cast<int>(work.size()));
  int lastLineEnd = std::min<int>(game.moveLength, static_cast<int>(work.size()) - 1);
  for (int i = 0; i <= lastLineEnd; ++i) {
    if (work[i] == '\r') work[i] = ' ';
  }

  int16_t n = 0;
  Expect state = Expect::MoveNumber;
  char token[MoveTextMax];
  std::size_t tokenLength = 0;
  for (int i = 0; i <= end; ++i) {
    char c = i < static_cast<int>(work.size()) ? work[i] : '\0';
    if (state == Expect::MoveNumber) {
      if (c == ' ' || c == '.') {
        tokenLength = 0;
        state = Expect::WhiteMove;
      }
      continue;
    }
    if (c != ' ' && i != end) {
      if (tokenLength < MoveTextMax) token[tokenLength++] = c;
      continue;
    }
    into.cells[n++] = MakeMoveText({token, tokenLength});
    if (n == inForce || i == end) break;
    tokenLength = 0;
    // A run of separators after a move counts as one: removing a comment that
    // began a line leaves a line end and a blank together.
    while (i < end && work[i + 1] == ' ') ++i;
    if (i == end) break;  // nothing but separators up to the result
    if (state == Expect::WhiteMove) {
      state = Expect::BlackMove;
    } else {
      state = MoveNumberFollows(work, i, end) ? Expect::MoveNumber : Expect::WhiteMove;
    }
  }
  return n;
}
