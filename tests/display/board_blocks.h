/*
 * Builds in memory the byte blocks that the view code reads. A test takes StartingCodes, may
 * change it with Move, and passes a list of such boards to MakeBlock; MakeBlockWithMoves extends
 * that block with a tag and move texts.
 */
#pragma once
// Blocks of packed boards for the view tests, built from square codes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board_view.h"

using SquareCodes = std::vector<uint8_t>;  // 64 codes, a1 b1 ... h8

// "e4" gives 3 * 8 + 4 = 28; the name is not checked.
inline int SquareAt(const std::string& name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

inline SquareCodes StartingCodes() {
  SquareCodes codes(64, 0);
  // White's pieces have even codes, Black's the next odd one, and 0 is an empty square.
  const uint8_t back[8] = {8, 4, 6, 10, 12, 6, 4, 8};
  for (int f = 0; f < 8; ++f) {
    codes[f] = back[f];
    codes[8 + f] = 2;
    codes[48 + f] = 3;
    codes[56 + f] = static_cast<uint8_t>(back[f] + 1);
  }
  return codes;
}

inline void Move(SquareCodes& codes, const std::string& from, const std::string& to) {
  codes[SquareAt(to)] = codes[SquareAt(from)];
  codes[SquareAt(from)] = 0;
}

inline std::vector<uint8_t> MakeBlock(const std::vector<SquareCodes>& boards) {
  std::vector<uint8_t> block(kBoardBlockHeaderBytes + kBoardBytes * boards.size(), 0);
  // Holds the index of the last board, not their number: 25 boards store 24.
  int16_t last = static_cast<int16_t>(boards.size() - 1);
  std::memcpy(block.data(), &last, sizeof last);
  for (std::size_t i = 0; i < boards.size(); ++i) {
    for (int b = 0; b < kBoardBytes; ++b) {
      // The first square of each pair takes the high four bits: a1 = 8 and b1 = 4 pack to 0x84.
      block[kBoardBlockHeaderBytes + kBoardBytes * i + b] =
          static_cast<uint8_t>(boards[i][2 * b] << 4 | boards[i][2 * b + 1]);
    }
  }
  return block;
}

// The same block carrying the moves that lead to boards 1 to N, moves[i - 1]
// to board i.
inline std::vector<uint8_t> MakeBlockWithMoves(const std::vector<SquareCodes>& boards,
                                               const std::vector<std::string>& moves) {
  std::vector<uint8_t> block = MakeBlock(boards);
  const int last = static_cast<int>(boards.size()) - 1;
  block.resize(MoveTextOffset(last, last + 1), 0);
  std::memcpy(block.data() + 2, kMoveTextsTag, sizeof kMoveTextsTag);
  for (int i = 1; i <= last; ++i) {
    const std::string& move = moves[i - 1];
    // Longer texts are cut at the cell's size; shorter ones keep the zeros from resize behind
    // them.
    std::memcpy(block.data() + MoveTextOffset(last, i), move.data(), std::min<std::size_t>(move.size(), kMoveTextBytes));
  }
  return block;
}
