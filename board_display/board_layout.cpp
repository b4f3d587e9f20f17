/*
 * Fits the largest whole-pixel square into the client area, then places every other part relative
 * to the board.
 */
#include "board_layout.h"

#include <algorithm>

namespace {

// What the window holds beside the board, across and down.
constexpr int kFixedWidth = kMinWindowWidth - 8 * kSquarePixels;
constexpr int kFixedHeight = kMinWindowHeight - 8 * kSquarePixels;

}  // namespace

BoardLayout LayOutBoardWindow(int width, int height) {
  // The tighter direction decides: 500 x 500 allows 60 across but 54 down, so squares are 54
  // pixels.
  const int square =
      std::max(kSquarePixels, std::min((width - kFixedWidth) / 8, (height - kFixedHeight) / 8));
  const int boardSide = 8 * square;
  // At the minimum width of 274 this gives exactly kSideEdge; narrower windows keep it.
  const int groupLeft = std::max(kSideEdge, (width - kRankGutter - boardSide) / 2);
  const int groupTop = std::max(0, (height - kFixedHeight - boardSide) / 2);
  BoardLayout layout;
  layout.board = {static_cast<int16_t>(groupLeft + kRankGutter),
                  static_cast<int16_t>(groupTop + kCaptionHeight), static_cast<int16_t>(square)};
  layout.captionTop = groupTop;
  layout.fileLettersTop = layout.board.top + boardSide;
  layout.buttonsLeft = layout.board.left + (boardSide - 5 * kButtonWidth) / 2;
  layout.buttonsTop = layout.fileLettersTop + kFileStripHeight + kButtonGap;
  return layout;
}
