/*
 * Packs a board by joining each two neighbouring cells into one byte, the even-numbered cell high.
 */
#include "position/position_model.h"

PackedCells PackCells(const Board& board) {
  PackedCells packed{};
  for (int i = 0; i < kPackedCellsSize; ++i) {
    const BoardCell* pair = &board.cells[2 * i];  // rank i/4+1, files 2*(i%4)+1 and +2
    packed[i] = static_cast<uint8_t>(SquareCode(pair[0]) << 4 | SquareCode(pair[1]));
  }
  return packed;
}
