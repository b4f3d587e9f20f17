#pragma once
// The board window's state without the window: which board of the block is
// shown, its decoded grid, the squares a step changed, the five buttons'
// enabling and focus, and the paint operations that bring the window up to
// date. The X11 window and the console viewer both drive this.
#include <cstdint>

#include "board_layout.h"
#include "vellix.h"

// The 20 bitmaps, in the order of their resource names (bitmap_art.h).
enum BitmapId : uint8_t {
  DarkSquareBitmap,
  LightSquareBitmap,
  WhitePawnBitmap,   // White's pieces: pawn, knight, bishop, rook, queen, king
  BlackPawnBitmap = WhitePawnBitmap + 6,
  PawnMaskBitmap = BlackPawnBitmap + 6,
  kBitmapCount = PawnMaskBitmap + 6,
};

enum ButtonId : int8_t {
  NoButton = -1,
  FirstButton,     // "<<"
  PreviousButton,  // "<"
  CloseButton,     // "OK"
  NextButton,      // ">"
  LastButton,      // ">>"
  kButtonCount,
};

// Piece letter "P", "N", "B", "R", "Q", "K" and colour letter "W", "B";
// both blank on an empty square.
struct GridCell {
  char piece;
  char colour;
};

// A square as (file - 1, 8 - rank): column from the left, row from the top.
struct ChangedSquare {
  int8_t column;
  int8_t row;
};

constexpr int kMaxChangedSquares = 4;  // one move changes at most four squares

struct BoardView {
  const uint8_t* block = nullptr;
  int16_t last = 0;   // N, the index of the last board
  int16_t index = 0;  // the board shown
  GridCell grid[64];  // rank 1 first, file a first
  GridCell previousGrid[64];
  ChangedSquare changed[kMaxChangedSquares];
  int changedCount = 0;  // may exceed the four listed when boards are not one move apart
  bool enabled[kButtonCount];
  int8_t focus = CloseButton;
  SquareGeometry geometry;  // where the paint operations put the squares
};

enum PaintKind : uint8_t { PaintCopy, PaintAnd, PaintOr, PaintInvert };

// One transfer onto the board window: a bitmap copied, ANDed or ORed onto
// the square at (x, y), or that square inverted (bitmap unused); the
// square's side is that of the view's geometry.
struct PaintOp {
  PaintKind kind;
  uint8_t bitmap;
  int16_t x;
  int16_t y;
};

struct PaintList {
  int count = 0;
  PaintOp ops[64 * 3];
};

// The board's last index as the block holds it.
int16_t BlockLastIndex(const uint8_t* block);

// Starts a view of the block on its last board, focus on "OK", with the
// geometry of the smallest window.
void OpenView(BoardView& view, const uint8_t* block);
// Fills the grid from the board at view.index.
void DecodeBoard(BoardView& view);
GridCell DecodeSquare(uint8_t code);

// Client coordinates of the top-left corner of a square (file, rank 1..8).
int SquareLeft(const SquareGeometry& board, int file);
int SquareTop(const SquareGeometry& board, int rank);
bool IsDarkSquare(int file, int rank);

// Each of these replaces the list's contents with the transfers to perform.
void PaintAllSquares(const BoardView& view, PaintList& paint);
// direction +1 forward, -1 back; a step that cannot move paints nothing.
void StepBoard(BoardView& view, int direction, PaintList& paint);
void JumpToEnd(BoardView& view, bool toLast, PaintList& paint);

// "<" and "<<" need index > 0, ">" and ">>" index < N; a focused button that
// becomes disabled hands the focus to "OK".
void SetButtonStates(BoardView& view);
// Tab: the next enabled button after the focused one, "<<" following ">>".
void MoveFocus(BoardView& view);
