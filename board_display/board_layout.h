#pragma once
// Where the parts of the board window lie in its client area. The board
// grows with the window, a whole number of pixels a square and never less
// than the bitmaps' 32; the caption lies above it, the rank numbers to its
// left, the file letters and then the buttons below it, and the whole is
// centred in the window.
#include <cstdint>

constexpr int kSquarePixels = 32;  // the bitmaps' size, the smallest square
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 20;
constexpr int kCaptionHeight = 18;   // the strip above the board
constexpr int kRankGutter = 12;      // left of the board, for "1" to "8"
constexpr int kFileStripHeight = 14; // below the board, for "a" to "h"

// The board's top-left corner (that of a8) and the side of a square.
struct SquareGeometry {
  int16_t left;
  int16_t top;
  int16_t size;
};

struct BoardLayout {
  SquareGeometry board;
  int captionTop;
  int fileLettersTop;
  int buttonsLeft;  // of "<<"; each next button kButtonWidth further right
  int buttonsTop;
};

constexpr int kSideEdge = 3;     // left of the rank numbers, right of the board
constexpr int kButtonGap = 4;    // between the file letters and the buttons
constexpr int kBottomEdge = 6;   // below the buttons

// The smallest client area: the board at 32 pixels a square.
constexpr int kMinWindowWidth = 2 * kSideEdge + kRankGutter + 8 * kSquarePixels;
constexpr int kMinWindowHeight = kCaptionHeight + 8 * kSquarePixels + kFileStripHeight +
                                 kButtonGap + kButtonHeight + kBottomEdge;

// The layout for a client area of width x height; an area smaller than the
// minimum keeps the minimum's layout, cut at its right and bottom.
BoardLayout LayOutBoardWindow(int width, int height);
