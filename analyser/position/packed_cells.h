#pragma once
// A board in 32 bytes, the form positions are stored and compared in.
#include <array>
#include <cstdint>

#include "position/position_model.h"

// The code of a square: 0 when empty, otherwise 2 * kind + colour - 1, so
// that the marker cell packs as an empty square.
constexpr uint8_t SquareCode(const BoardCell& cell) {
  return cell.kind == NoPiece ? 0 : static_cast<uint8_t>(2 * cell.kind + cell.colour - 1);
}

// Puts the code of cell c of the board into its half of byte c / 2.
inline void SetSquareCode(PackedCells& packed, int c, uint8_t code) {
  uint8_t& pair = packed[c / 2];
  pair = c % 2 == 0 ? static_cast<uint8_t>((pair & 0x0f) | code << 4) : static_cast<uint8_t>((pair & 0xf0) | code);
}

// The code of cell c.
inline uint8_t SquareCodeAt(const PackedCells& packed, int c) {
  return c % 2 == 0 ? static_cast<uint8_t>(packed[c / 2] >> 4) : static_cast<uint8_t>(packed[c / 2] & 0x0f);
}

PackedCells PackCells(const Board& board);
