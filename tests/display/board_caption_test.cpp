/*
 * Checks the caption and move text read from blocks made by board_blocks.h. The boards in a block
 * are all the same starting position, so the expected captions depend on the index and the stored
 * moves alone.
 */
#include "board_caption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_blocks.h"

namespace {

TEST(BoardCaption, NamesTheMoveShownAndTheSideToMove) {
  const std::vector<std::string> moves = {"e4", "c5", "Nf3", "d6", "d4", "cxd4", "Nxd4", "Nf6",
                                          "Nc3", "a6", "Be3", "e5", "Nb3", "Be6", "f3", "Be7",
                                          "Qd2", "O-O", "O-O-O", "Nbd7", "g4", "b5", "g5", "Nf6?!"};
  const std::vector<uint8_t> block =
      MakeBlockWithMoves(std::vector<SquareCodes>(moves.size() + 1, StartingCodes()), moves);
  // Index 0 is the start, odd indices follow White's moves and even ones Black's. Index 19 is move
  // (19 + 1) / 2 = 10 by White, whose text is moves[18], "O-O-O".
  const struct {
    int16_t index;
    const char* caption;
  } cases[] = {
      {0, "Start, White to move"},       {1, "1.e4, Black to move"},
      {2, "1...c5, White to move"},      {19, "10.O-O-O, Black to move"},
      {24, "12...Nf6?!, White to move"}, {23, "12.g5, Black to move"},
  };
  for (const auto& c : cases) EXPECT_EQ(BoardCaption(block.data(), c.index), c.caption) << c.index;
}

// A block of old carries no moves: the caption numbers the move alone.
TEST(BoardCaption, ABlockWithoutMovesGivesTheNumberAlone) {
  const std::vector<uint8_t> block = MakeBlock(std::vector<SquareCodes>(25, StartingCodes()));
  EXPECT_EQ(BoardCaption(block.data(), 0), "Start, White to move");
  EXPECT_EQ(BoardCaption(block.data(), 1), "1., Black to move");
  EXPECT_EQ(BoardCaption(block.data(), 24), "12..., White to move");
  EXPECT_EQ(BlockMoveText(block.data(), 24), "");
}

TEST(BlockMoveText, EightCharactersFillTheirCellWithoutAnEnd) {
  const std::vector<SquareCodes> boards(4, StartingCodes());
  const std::vector<uint8_t> block = MakeBlockWithMoves(boards, {"exd8=Q+!", "K", "Rxh8"});
  // Header, four packed boards and three cells: 8 + 128 + 24 = 160 bytes. The first text fills its
  // cell, so the next byte is already the "K" and reading must stop by count.
  ASSERT_EQ(block.size(), 8u + 4 * 32 + 3 * 8);
  EXPECT_EQ(BlockMoveText(block.data(), 1), "exd8=Q+!");
  EXPECT_EQ(BlockMoveText(block.data(), 2), "K");
  EXPECT_EQ(BlockMoveText(block.data(), 3), "Rxh8");
  // Only the whole tag in the header bytes says moves follow.
  std::vector<uint8_t> untagged = block;
  // Byte 6 lies within the tag, which starts at byte 2; the texts themselves are still in the
  // block.
  untagged[6] = 'S';
  EXPECT_EQ(BlockMoveText(untagged.data(), 1), "");
}

}  // namespace
