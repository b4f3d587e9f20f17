/*
 * Words the caption for a board index, adding the move text stored in the block when its tag says
 * there is one.
 */
#include "board_caption.h"

#include <cstring>

#include "board_view.h"
#include "vellix.h"

namespace {

bool CarriesMoves(const uint8_t* block) {
  return std::memcmp(block + 2, kMoveTextsTag, sizeof kMoveTextsTag) == 0;
}

}  // namespace

std::string BlockMoveText(const uint8_t* block, int16_t index) {
  if (!CarriesMoves(block)) return "";
  // A text that fills all kMoveTextBytes needs no terminator, because strnlen stops at that
  // length.
  const char* text = reinterpret_cast<const char*>(block + MoveTextOffset(BlockLastIndex(block), index));
  return std::string(text, strnlen(text, kMoveTextBytes));
}

std::string BoardCaption(const uint8_t* block, int16_t index) {
  if (index == 0) return "Start, White to move";
  // Board 0 has White to move, so an odd index follows a move of White's.
  const bool whiteMoved = index % 2 != 0;
  // Both plies of a move share its number: indexes 23 and 24 give 12.
  return std::to_string((index + 1) / 2) + (whiteMoved ? "." : "...") + BlockMoveText(block, index) +
         (whiteMoved ? ", Black to move" : ", White to move");
}
