#pragma once
// Move texts: one half-move as written in the game, at most 8 characters,
// and the buffer that move extraction fills for the game being replayed.
#include <cstdint>
#include <string>
#include <string_view>

#include "games/game_store.h"

constexpr int MoveTextMax = 8;

struct MoveText {
  uint8_t length = 0;
  char chars[MoveTextMax] = {};
};

// A move text holding the first 8 characters of text.
MoveText MakeMoveText(std::string_view text);
std::string_view TextOf(const MoveText& move);
// Exact comparison: same length and same characters.
bool operator==(const MoveText& a, const MoveText& b);

// The half-moves cut from one game, and the copy of its move section they
// were cut from: one for each replay that runs at a time.
struct MoveCells {
  MoveText cells[MaxPlies];
  std::string work;
};

// Fills cells 1 to n (at [0] to [n - 1]) with the first n half-moves of the
// game's move section, n at most limit and never more than 400.
int16_t ExtractMoves(int16_t limit, const GameEntry& game, MoveCells& into);
// The same into the move-text buffer of the dialogue.
int16_t ExtractMoves(int16_t limit, const GameEntry& game);
// Cell n (1 to 400) of the move-text buffer, as the last extraction left it.
const MoveText& ExtractedMove(int16_t n);
