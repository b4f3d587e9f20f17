/*
 * Checks the state behind the board window: packed boards decoded into a grid, the pixel places of
 * squares, the list of paint operations, and the buttons with their focus. Cases that need a
 * position build a block of boards in memory, open a view on it, then step, jump or tab and
 * compare the view and the paint list with values worked out by hand. The view carries its state
 * from call to call, so OpenView comes first; it lands on the last board, so a forward step can
 * change something only after going back.
 */
#include "board_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_blocks.h"

namespace {

// The braced pair makes a two-letter string, piece before colour: "KW" is a White king and two
// blanks an empty square.
std::string Letters(const GridCell& cell) { return {cell.piece, cell.colour}; }

TEST(DecodeSquare, EveryCode) {
  // The low bit is the colour and the bits above it the piece: 4 is a White knight, 5 a Black one.
  // Codes 0, 1, 14 and 15 give an empty square, so every four-bit value decodes to something.
  const char* expected[16] = {"  ", "  ", "PW", "PB", "NW", "NB", "BW", "BB",
                              "RW", "RB", "QW", "QB", "KW", "KB", "  ", "  "};
  for (int code = 0; code < 16; ++code) {
    EXPECT_EQ(Letters(DecodeSquare(static_cast<uint8_t>(code))), expected[code]) << "code " << code;
  }
}

TEST(DecodeBoard, StartingPositionBytes) {
  std::vector<uint8_t> block(kBoardBlockHeaderBytes + kBoardBytes, 0);
  // Two squares to a byte, high half first, and four bytes to a rank from rank 1 up: 0x84 is code
  // 8, White's rook on a1, then code 4, White's knight on b1.
  const uint8_t packed[32] = {0x84, 0x6A, 0xC6, 0x48, 0x22, 0x22, 0x22, 0x22, 0, 0, 0, 0, 0, 0, 0, 0,
                              0,    0,    0,    0,    0,    0,    0,    0,    0x33, 0x33, 0x33, 0x33,
                              0x95, 0x7B, 0xD7, 0x59};
  std::copy(packed, packed + 32, block.begin() + kBoardBlockHeaderBytes);
  BoardView view;
  OpenView(view, block.data());
  std::string rows[8];
  for (int rank = 1; rank <= 8; ++rank) {
    // The grid runs from a1 to h8, rank by rank: e1 is 8 * 0 + 5 - 1 = 4 and h7 is 8 * 6 + 8 - 1 =
    // 55.
    for (int file = 1; file <= 8; ++file) rows[rank - 1] += view.grid[8 * (rank - 1) + file - 1].piece;
  }
  EXPECT_EQ(rows[0], "RNBQKBNR");
  EXPECT_EQ(rows[1], "PPPPPPPP");
  EXPECT_EQ(rows[4], "        ");
  EXPECT_EQ(rows[7], "RNBQKBNR");
  // The rows above hold pieces without colours, so these squares check the colour too.
  EXPECT_EQ(Letters(view.grid[SquareAt("e1")]), "KW");
  EXPECT_EQ(Letters(view.grid[SquareAt("d8")]), "QB");
  EXPECT_EQ(Letters(view.grid[SquareAt("h7")]), "PB");
}

// The board of the window of old, at (3, 3) with 32-pixel squares.
constexpr SquareGeometry kOldBoard = {3, 3, 32};

TEST(SquareGeometry, CornersAndColours) {
  EXPECT_EQ(SquareLeft(kOldBoard, 1), 3);
  EXPECT_EQ(SquareLeft(kOldBoard, 8), 227);
  EXPECT_EQ(SquareTop(kOldBoard, 8), 3);
  EXPECT_EQ(SquareTop(kOldBoard, 1), 227);
  // Left and top differ here, so mixing them up would show: h begins at 20 + 7 * 50 = 370, and
  // rank 1, the lowest row, at 40 + 7 * 50 = 390.
  const SquareGeometry grown = {20, 40, 50};
  EXPECT_EQ(SquareLeft(grown, 1), 20);
  EXPECT_EQ(SquareLeft(grown, 8), 370);
  EXPECT_EQ(SquareTop(grown, 8), 40);
  EXPECT_EQ(SquareTop(grown, 1), 390);
  EXPECT_TRUE(IsDarkSquare(1, 1));    // a1
  EXPECT_FALSE(IsDarkSquare(2, 1));   // b1
  EXPECT_FALSE(IsDarkSquare(1, 8));   // a8
  EXPECT_TRUE(IsDarkSquare(8, 8));    // h8
}

TEST(PaintAllSquares, BackgroundThenMaskedPieceOnEverySquare) {
  std::vector<uint8_t> block = MakeBlock({StartingCodes()});
  BoardView view;
  OpenView(view, block.data());
  view.geometry = kOldBoard;
  PaintList paint;
  PaintAllSquares(view, paint);
  // One background for each square and two operations for each of the 32 pieces, 128 in all.
  ASSERT_EQ(paint.count, 64 + 2 * 32);
  // a1: dark square, then the rook mask ANDed and White's rook ORed.
  EXPECT_EQ(paint.ops[0].kind, PaintCopy);
  EXPECT_EQ(paint.ops[0].bitmap, DarkSquareBitmap);
  EXPECT_EQ(paint.ops[0].x, 3);
  EXPECT_EQ(paint.ops[0].y, 227);
  // The AND has to come before the OR: without it the piece's colours would mix with those of the
  // square beneath.
  EXPECT_EQ(paint.ops[1].kind, PaintAnd);
  // The bitmaps follow the order pawn, knight, bishop, rook, so the rook is three past the pawn.
  EXPECT_EQ(paint.ops[1].bitmap, PawnMaskBitmap + 3);
  EXPECT_EQ(paint.ops[2].kind, PaintOr);
  EXPECT_EQ(paint.ops[2].bitmap, WhitePawnBitmap + 3);
  // The last op is h8's Black rook.
  EXPECT_EQ(paint.ops[paint.count - 1].bitmap, BlackPawnBitmap + 3);
  EXPECT_EQ(paint.ops[paint.count - 1].x, 227);
  EXPECT_EQ(paint.ops[paint.count - 1].y, 3);
  int light = 0;
  for (int i = 0; i < paint.count; ++i) light += paint.ops[i].kind == PaintCopy && paint.ops[i].bitmap == LightSquareBitmap;
  EXPECT_EQ(light, 32);
}

// A case lists the edits that turn the first board into the second. The changed squares must be
// given from rank 1 up and from a to h within a rank, which is why en passant reads d5, e5, d6.
struct StepCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> moves;  // from, to; to "" empties
  std::vector<std::string> changed;                        // in scan order
  int pieces;                                              // pieces drawn afterwards
  // A case with another geometry must repeat its first two numbers in left0 and top8, which the
  // expected positions are built from.
  SquareGeometry geometry = kOldBoard;
  int left0 = 3, top8 = 3;  // where a1's column and rank 8's row begin
};

// gtest finds this by argument lookup, so it must stay in StepCase's namespace; without it a
// failing case would be printed as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class StepBoardTest : public testing::TestWithParam<StepCase> {};

TEST_P(StepBoardTest, RepaintsExactlyTheChangedSquares) {
  // Before: White pawn e5, Black pawn d5, both sides ready to castle short.
  SquareCodes before = StartingCodes();
  for (const char* sq : {"f1", "g1", "f8", "g8"}) before[SquareAt(sq)] = 0;
  Move(before, "e2", "e5");
  Move(before, "d7", "d5");
  SquareCodes after = before;
  for (const auto& [from, to] : GetParam().moves) {
    if (to.empty()) after[SquareAt(from)] = 0;
    else Move(after, from, to);
  }
  std::vector<uint8_t> block = MakeBlock({before, after});
  BoardView view;
  OpenView(view, block.data());
  view.geometry = GetParam().geometry;
  PaintList paint;
  // The view opened on the second board, so it goes back before stepping forward. Both calls share
  // one list, and the checks below start at operation 0, so they hold only if StepBoard begins the
  // list afresh.
  JumpToEnd(view, false, paint);
  StepBoard(view, 1, paint);

  const std::vector<std::string>& want = GetParam().changed;
  ASSERT_EQ(view.changedCount, static_cast<int>(want.size()));
  const int n = view.changedCount;
  for (int i = 0; i < n; ++i) {
    int file = want[i][0] - 'a' + 1, rank = want[i][1] - '0';
    // Columns and rows count from 0 at the top left: d6 is column 3, row 2.
    EXPECT_EQ(view.changed[i].column, file - 1) << want[i];
    EXPECT_EQ(view.changed[i].row, 8 - rank) << want[i];
    // Pass one inverts, pass two lays the backgrounds, in list order.
    EXPECT_EQ(paint.ops[i].kind, PaintInvert);
    EXPECT_EQ(paint.ops[i].x, GetParam().left0 + GetParam().geometry.size * (file - 1));
    // On the grown board e1 lies at x = 40 + 71 * 4 = 324 and y = 25 + 71 * 7 = 522.
    EXPECT_EQ(paint.ops[i].y, GetParam().top8 + GetParam().geometry.size * (8 - rank));
    EXPECT_EQ(paint.ops[n + i].kind, PaintCopy);
    EXPECT_EQ(paint.ops[n + i].x, paint.ops[i].x);
    EXPECT_EQ(paint.ops[n + i].y, paint.ops[i].y);
  }
  int pieces = 0;
  for (int i = 2 * n; i < paint.count; ++i) pieces += paint.ops[i].kind == PaintOr;
  // After the two passes come only mask and picture pairs. Castling gives 4 + 4 + 2 * 2 = 12
  // operations.
  EXPECT_EQ(paint.count, 2 * n + 2 * pieces);
  EXPECT_EQ(pieces, GetParam().pieces);
}

// The case names become parts of test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Moves, StepBoardTest,
    testing::Values(StepCase{"Ordinary", {{"b1", "c3"}}, {"b1", "c3"}, 1},
                    StepCase{"EnPassant", {{"e5", "d6"}, {"d5", ""}}, {"d5", "e5", "d6"}, 1},
                    StepCase{"Castling", {{"e1", "g1"}, {"h1", "f1"}}, {"e1", "f1", "g1", "h1"}, 2},
                    StepCase{"CastlingOnAGrownBoard", {{"e1", "g1"}, {"h1", "f1"}}, {"e1", "f1", "g1", "h1"}, 2,
                             {40, 25, 71}, 40, 25}),
    [](const testing::TestParamInfo<StepCase>& param) { return std::string(param.param.name); });

TEST(StepBoard, AtEitherEndNothingChangesOrPaints) {
  SquareCodes start = StartingCodes(), next = start;
  Move(next, "e2", "e4");
  std::vector<uint8_t> block = MakeBlock({start, next});
  BoardView view;
  OpenView(view, block.data());
  PaintList paint;
  StepBoard(view, 1, paint);
  EXPECT_EQ(view.index, 1);
  EXPECT_EQ(paint.count, 0);
  StepBoard(view, -1, paint);
  EXPECT_EQ(view.index, 0);
  EXPECT_EQ(view.changedCount, 2);
  StepBoard(view, -1, paint);
  EXPECT_EQ(view.index, 0);
  // The step before left two changed squares and a filled list; a step that cannot be made has to
  // clear both, or the old squares would be painted again.
  EXPECT_EQ(view.changedCount, 0);
  EXPECT_EQ(paint.count, 0);
}

TEST(StepBoard, BoardsMoreThanOneMoveApartArePaintedWhole) {
  SquareCodes start = StartingCodes(), later = start;
  Move(later, "e2", "e4");
  Move(later, "e7", "e5");
  Move(later, "g1", "f3");
  std::vector<uint8_t> block = MakeBlock({start, later});
  BoardView view;
  OpenView(view, block.data());
  PaintList paint;
  StepBoard(view, -1, paint);
  // Three moves touch six squares, e2, e4, e7, e5, g1 and f3. Castling's four are still repainted
  // singly, but here the whole board is painted, while the count still tells all six.
  EXPECT_EQ(view.changedCount, 6);
  EXPECT_EQ(paint.count, 64 + 2 * 32);
  EXPECT_EQ(view.grid[SquareAt("e2")].piece, 'P');
}

TEST(JumpToEnd, FirstAndLastBoards) {
  SquareCodes a = StartingCodes(), b = a, c = a;
  Move(b, "d2", "d4");
  c = b;
  Move(c, "d7", "d5");
  std::vector<uint8_t> block = MakeBlock({a, b, c});
  BoardView view;
  OpenView(view, block.data());
  EXPECT_EQ(view.index, 2);
  EXPECT_EQ(view.grid[SquareAt("d5")].piece, 'P');
  PaintList paint;
  JumpToEnd(view, false, paint);
  EXPECT_EQ(view.index, 0);
  EXPECT_EQ(view.grid[SquareAt("d2")].piece, 'P');
  EXPECT_EQ(paint.count, 64 + 2 * 32);
  JumpToEnd(view, true, paint);
  EXPECT_EQ(view.index, 2);
  EXPECT_EQ(view.grid[SquareAt("d2")].piece, ' ');
}

struct ButtonCase {
  int boards;
  int index;
  int focusBefore;
  // One digit for each button, in the order given beside it.
  const char* enabled;  // "<<", "<", "OK", ">", ">>"
  int focusAfter;
};

TEST(SetButtonStates, EnablingAndFocus) {
  const ButtonCase cases[] = {
      {1, 0, CloseButton, "00100", CloseButton},
      {5, 0, FirstButton, "00111", CloseButton},     // focused "<<" became disabled
      {5, 4, NextButton, "11100", CloseButton},      // focused ">" became disabled
      {5, 4, PreviousButton, "11100", PreviousButton},
      {5, 2, LastButton, "11111", LastButton},
      {5, 0, NoButton, "00111", NoButton},
  };
  for (const ButtonCase& c : cases) {
    std::vector<SquareCodes> boards(c.boards, StartingCodes());
    std::vector<uint8_t> block = MakeBlock(boards);
    BoardView view;
    OpenView(view, block.data());
    // The index is set directly, so the button states must come from the index and the number of
    // boards, not from an earlier step.
    view.index = static_cast<int16_t>(c.index);
    view.focus = static_cast<int8_t>(c.focusBefore);
    SetButtonStates(view);
    std::string enabled;
    for (bool on : view.enabled) enabled += on ? '1' : '0';
    EXPECT_EQ(enabled, c.enabled) << c.boards << " boards at " << c.index;
    EXPECT_EQ(view.focus, c.focusAfter) << c.boards << " boards at " << c.index;
  }
}

TEST(MoveFocus, TabCycleSkipsDisabledButtons) {
  struct {
    int boards, index, from;
    // Tab goes rightwards and wraps from ">>" to "<<". With one board only "OK" is enabled, so the
    // search goes right round and ends where it began. From NoButton it takes the first enabled
    // button.
    std::vector<int> tabs;  // focus after each Tab
  } cases[] = {
      {3, 1, CloseButton, {NextButton, LastButton, FirstButton, PreviousButton, CloseButton}},
      {3, 2, CloseButton, {FirstButton, PreviousButton, CloseButton}},  // at N
      {3, 0, CloseButton, {NextButton, LastButton, CloseButton}},       // at 0
      {1, 0, CloseButton, {CloseButton, CloseButton}},                 // one board
      {3, 1, NoButton, {FirstButton, PreviousButton}},                 // from another window
      {3, 0, NoButton, {CloseButton}},
  };
  for (const auto& c : cases) {
    std::vector<SquareCodes> boards(c.boards, StartingCodes());
    std::vector<uint8_t> block = MakeBlock(boards);
    BoardView view;
    OpenView(view, block.data());
    view.index = static_cast<int16_t>(c.index);
    SetButtonStates(view);
    view.focus = static_cast<int8_t>(c.from);
    for (std::size_t i = 0; i < c.tabs.size(); ++i) {
      MoveFocus(view);
      EXPECT_EQ(view.focus, c.tabs[i]) << c.boards << " boards at " << c.index << ", Tab " << i + 1;
    }
  }
}

TEST(OpenView, StartsOnTheLastBoardWithFocusOnOk) {
  // Indices count from 0, so 61 boards end at 60.
  std::vector<uint8_t> block = MakeBlock(std::vector<SquareCodes>(61, StartingCodes()));
  BoardView view;
  OpenView(view, block.data());
  EXPECT_EQ(view.last, 60);
  EXPECT_EQ(view.index, 60);
  EXPECT_EQ(view.focus, CloseButton);
  EXPECT_TRUE(view.enabled[FirstButton]);
  EXPECT_FALSE(view.enabled[LastButton]);
}

}  // namespace
