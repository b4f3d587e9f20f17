/*
 * Decodes one board of a block into a grid and turns changes of board into lists of paint
 * operations. OpenView must run first, as it sets the block, index and geometry the rest relies
 * on. StepBoard and JumpToEnd then move the index, decode again and fill the PaintList;
 * SetButtonStates has to follow them for the buttons to match the new index. The view keeps only a
 * pointer to the block, which must outlive it.
 */
#include "board_view.h"

#include <cstring>

namespace {

constexpr char kPieceLetters[8] = {' ', 'P', 'N', 'B', 'R', 'Q', 'K', ' '};

// The results follow the order of the pawn-to-king bitmaps, so they can be added to the first
// bitmap of either colour or of the masks.
int PieceIndex(char piece) {
  switch (piece) {
    case 'P': return 0;
    case 'N': return 1;
    case 'B': return 2;
    case 'R': return 3;
    case 'Q': return 4;
    default: return 5;  // 'K'
  }
}

// The list must have room: a square takes up to three operations, so a whole board up to 192.
void Add(PaintList& paint, PaintKind kind, int bitmap, int x, int y) {
  paint.ops[paint.count++] = {kind, static_cast<uint8_t>(bitmap), static_cast<int16_t>(x),
                              static_cast<int16_t>(y)};
}

void AddBackground(const BoardView& view, PaintList& paint, int file, int rank) {
  Add(paint, PaintCopy, IsDarkSquare(file, rank) ? DarkSquareBitmap : LightSquareBitmap,
      SquareLeft(view.geometry, file), SquareTop(view.geometry, rank));
}

// The mask cuts the piece's outline into the square, the image fills it.
void AddPiece(const BoardView& view, PaintList& paint, int file, int rank) {
  // The grid starts at a1 and runs along each rank, so e2 is cell 12.
  const GridCell& cell = view.grid[8 * (rank - 1) + file - 1];
  if (cell.piece == ' ') return;
  int piece = PieceIndex(cell.piece);
  int image = (cell.colour == 'B' ? BlackPawnBitmap : WhitePawnBitmap) + piece;
  int x = SquareLeft(view.geometry, file), y = SquareTop(view.geometry, rank);
  Add(paint, PaintAnd, PawnMaskBitmap + piece, x, y);
  Add(paint, PaintOr, image, x, y);
}

bool SameCell(const GridCell& a, const GridCell& b) {
  return a.piece == b.piece && a.colour == b.colour;
}

void ListChangedSquares(BoardView& view) {
  view.changedCount = 0;
  for (int square = 0; square < 64; ++square) {
    if (SameCell(view.grid[square], view.previousGrid[square])) continue;
    if (view.changedCount < kMaxChangedSquares) {
      view.changed[view.changedCount] = {static_cast<int8_t>(square % 8),
                                         static_cast<int8_t>(7 - square / 8)};
    }
    // Counting goes on past the array's capacity, which is how StepBoard learns that the list is
    // incomplete.
    ++view.changedCount;
  }
}

}  // namespace

int16_t BlockLastIndex(const uint8_t* block) {
  int16_t last;
  std::memcpy(&last, block, sizeof last);
  return last;
}

// The lowest bit is the colour, the next three the piece: code 5 is a black knight. Empty codes
// lose their colour bit, so SameCell finds them all equal.
GridCell DecodeSquare(uint8_t code) {
  char piece = kPieceLetters[(code / 2) % 8];
  if (piece == ' ') return {' ', ' '};
  return {piece, code % 2 ? 'B' : 'W'};
}

void DecodeBoard(BoardView& view) {
  const uint8_t* board = view.block + kBoardBlockHeaderBytes + kBoardBytes * view.index;
  for (int byte = 0; byte < kBoardBytes; ++byte) {
    // The high half of a byte comes first: byte 0 holds a1, then b1.
    view.grid[2 * byte] = DecodeSquare(board[byte] >> 4);
    view.grid[2 * byte + 1] = DecodeSquare(board[byte] & 0x0F);
  }
}

void OpenView(BoardView& view, const uint8_t* block) {
  view.block = block;
  view.last = BlockLastIndex(block);
  view.index = view.last;
  view.changedCount = 0;
  view.focus = CloseButton;
  view.geometry = LayOutBoardWindow(kMinWindowWidth, kMinWindowHeight).board;
  DecodeBoard(view);
  std::memcpy(view.previousGrid, view.grid, sizeof view.grid);
  SetButtonStates(view);
}

int SquareLeft(const SquareGeometry& board, int file) { return board.left + board.size * (file - 1); }
int SquareTop(const SquareGeometry& board, int rank) { return board.top + board.size * (8 - rank); }
// Adding 7 keeps the value between 0 and 14; a1 gives 7, which is odd and so dark.
bool IsDarkSquare(int file, int rank) { return (file - rank + 7) % 2 != 0; }

void PaintAllSquares(const BoardView& view, PaintList& paint) {
  paint.count = 0;
  for (int rank = 1; rank <= 8; ++rank) {
    for (int file = 1; file <= 8; ++file) {
      AddBackground(view, paint, file, rank);
      AddPiece(view, paint, file, rank);
    }
  }
}

void StepBoard(BoardView& view, int direction, PaintList& paint) {
  paint.count = 0;
  // Must come before DecodeBoard overwrites the grid. At either end the index stays put, no square
  // differs and the paint list stays empty.
  std::memcpy(view.previousGrid, view.grid, sizeof view.grid);
  if (direction > 0 && view.index < view.last) ++view.index;
  if (direction < 0 && view.index > 0) --view.index;
  DecodeBoard(view);
  ListChangedSquares(view);
  // Boards further apart than one move are simply painted whole.
  if (view.changedCount > kMaxChangedSquares) {
    PaintAllSquares(view, paint);
    return;
  }
  // The flash of inversion marks the squares about to change.
  for (int i = 0; i < view.changedCount; ++i) {
    // Stored rows count down from rank 8 and columns from 0, hence 8 - row and column + 1.
    Add(paint, PaintInvert, 0, SquareLeft(view.geometry, view.changed[i].column + 1),
        SquareTop(view.geometry, 8 - view.changed[i].row));
  }
  for (int i = 0; i < view.changedCount; ++i) {
    AddBackground(view, paint, view.changed[i].column + 1, 8 - view.changed[i].row);
  }
  for (int i = 0; i < view.changedCount; ++i) {
    AddPiece(view, paint, view.changed[i].column + 1, 8 - view.changed[i].row);
  }
}

void JumpToEnd(BoardView& view, bool toLast, PaintList& paint) {
  // The changed squares and previous grid are left alone; a whole repaint does not need them, and
  // StepBoard renews both.
  view.index = toLast ? view.last : 0;
  DecodeBoard(view);
  PaintAllSquares(view, paint);
}

void SetButtonStates(BoardView& view) {
  view.enabled[FirstButton] = view.enabled[PreviousButton] = view.index > 0;
  view.enabled[NextButton] = view.enabled[LastButton] = view.index < view.last;
  view.enabled[CloseButton] = true;
  // Focus never rests on a disabled button: stepping back to board 0 with Previous focused moves
  // it to Close.
  if (view.focus != NoButton && !view.enabled[view.focus]) view.focus = CloseButton;
}

// Tries the buttons after the focused one in a circle, coming to the focused one last. Close is
// always enabled by SetButtonStates, so the search finds a button.
void MoveFocus(BoardView& view) {
  int start = view.focus == NoButton ? FirstButton : view.focus + 1;
  for (int k = 0; k < kButtonCount; ++k) {
    int button = (start + k) % kButtonCount;
    if (view.enabled[button]) {
      view.focus = static_cast<int8_t>(button);
      return;
    }
  }
}
