#include "games/cut_moves.h"

#include <cstring>

#include "games/annotation_removal.h"

namespace {

// A game's moves are each one byte of its length plus one and its
// characters, and one byte 0 after the last; a game they could not be cut
// of is one byte of kNoMoves and its cause.
constexpr uint8_t kNoMoves = 0x80;
constexpr int kOffsetBits = 40;

}  // namespace

void AppendCutMoves(std::string& text, const GameEntry& entry, std::size_t movesAt, int16_t plies,
                    MoveCutting& work, std::string& out) {
  GameEntry& game = work.game;
  game.moveStart = entry.moveStart;
  game.moveLength = entry.moveLength;
  int16_t n = 0;
  if (!NeedsCleaning(std::string_view(text).substr(static_cast<std::size_t>(entry.moveStart)))) {
    // The section stands as the view's reading would leave it: the moves
    // are cut from the text itself, lent for the cutting.
    game.text.swap(text);
    n = ExtractMoves(plies, game, work.cells);
    game.text.swap(text);
  } else {
    // A view read from the line of its moves on holds the text from its
    // first move on, which begins that line.
    const std::size_t from = movesAt == 0 ? 0 : static_cast<std::size_t>(entry.moveStart);
    game.text.assign(text, from);
    game.moveStart -= static_cast<int32_t>(from);
    if (LeftOutCause cause{}; !CleanReadGame(game, work.cleaned, cause)) {
      out += static_cast<char>(kNoMoves | static_cast<uint8_t>(cause));
      return;
    }
    n = ExtractMoves(plies, game, work.cells);
  }
  for (int16_t k = 0; k < n; ++k) {
    const MoveText& move = work.cells.cells[k];
    out += static_cast<char>(move.length + 1);
    out.append(move.chars, move.length);
  }
  out += '\0';
}

int16_t CutMovesOf(const CutMoves& moves, int32_t g, MoveCells& into, LeftOutCause& cause) {
  const uint64_t at = moves.starts[static_cast<std::size_t>(g) - 1];
  const char* p = moves.parts[at >> kOffsetBits].data() + (at & ((uint64_t{1} << kOffsetBits) - 1));
  int16_t n = 0;
  for (auto b = static_cast<uint8_t>(*p++); b != 0; b = static_cast<uint8_t>(*p++)) {
    if (b >= kNoMoves) {
      cause = static_cast<LeftOutCause>(b & ~kNoMoves);
      return -1;
    }
    MoveText& move = into.cells[n++];
    move = MoveText{};
    move.length = static_cast<uint8_t>(b - 1);
    std::memcpy(move.chars, p, move.length);
    p += move.length;
  }
  return n;
}

uint64_t CutMovesAt(std::size_t part, uint64_t offset) { return uint64_t{part} << kOffsetBits | offset; }
