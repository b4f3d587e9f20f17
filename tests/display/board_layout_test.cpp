#include "board_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(LayOutBoardWindow, PlacesAndSquareSizes) {
  const struct {
    int width, height;
    SquareGeometry board;
    int captionTop, fileLettersTop, buttonsLeft, buttonsTop;
  } cases[] = {
      // The smallest window: 32-pixel squares, everything packed.
      {274, 318, {15, 18, 32}, 0, 274, 18, 292},
      // Taller than wide: the width sets the square, the rest is centred.
      {274, 600, {15, 159, 32}, 141, 415, 18, 433},
      // Wider than tall: the height sets the square.
      {800, 400, {238, 19, 42}, 1, 355, 281, 373},
      // Larger in both: 77 pixels a square across 640.
      {640, 720, {18, 39, 77}, 21, 655, 201, 673},
      // Smaller than the smallest: its layout, cut.
      {200, 100, {15, 18, 32}, 0, 274, 18, 292},
  };
  for (const auto& c : cases) {
    const BoardLayout got = LayOutBoardWindow(c.width, c.height);
    const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(got.board.left, c.board.left) << at;
    EXPECT_EQ(got.board.top, c.board.top) << at;
    EXPECT_EQ(got.board.size, c.board.size) << at;
    EXPECT_EQ(got.captionTop, c.captionTop) << at;
    EXPECT_EQ(got.fileLettersTop, c.fileLettersTop) << at;
    EXPECT_EQ(got.buttonsLeft, c.buttonsLeft) << at;
    EXPECT_EQ(got.buttonsTop, c.buttonsTop) << at;
  }
}

// At every size from the smallest up, the parts lie inside the window, in
// order from the top, and none overlaps another.
TEST(LayOutBoardWindow, EverythingFitsAtEverySize) {
  for (int width = kMinWindowWidth; width < 1200; width += 7) {
    for (int height = kMinWindowHeight; height < 1200; height += 11) {
      const BoardLayout l = LayOutBoardWindow(width, height);
      const int side = 8 * l.board.size;
      const std::string at = std::to_string(width) + "x" + std::to_string(height);
      ASSERT_GE(l.board.size, kSquarePixels) << at;
      ASSERT_GE(l.board.left - kRankGutter, 0) << at;
      ASSERT_LE(l.board.left + side, width) << at;
      ASSERT_GE(l.captionTop, 0) << at;
      ASSERT_EQ(l.board.top, l.captionTop + kCaptionHeight) << at;
      ASSERT_EQ(l.fileLettersTop, l.board.top + side) << at;
      ASSERT_GE(l.buttonsTop, l.fileLettersTop + kFileStripHeight) << at;
      ASSERT_LE(l.buttonsTop + kButtonHeight, height) << at;
      ASSERT_GE(l.buttonsLeft, l.board.left) << at;
      ASSERT_LE(l.buttonsLeft + 5 * kButtonWidth, l.board.left + side) << at;
      // The board is as large as fits: one pixel more a square would not.
      const int across = kMinWindowWidth - 8 * kSquarePixels, down = kMinWindowHeight - 8 * kSquarePixels;
      ASSERT_TRUE(across + 8 * (l.board.size + 1) > width || down + 8 * (l.board.size + 1) > height) << at;
    }
  }
}

}  // namespace
