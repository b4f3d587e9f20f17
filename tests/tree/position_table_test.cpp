/*
 * Checks how boards become numbered positions: a board is packed into bytes, the bytes choose a
 * slot, and the record found or added there gathers occurrences and results. Boards come from the
 * shared position model or are set up piece by piece, then go through EnterPosition, which leaves
 * the position's number in Counts() and its novelty in the table. All of this state is global, so
 * each test that enters positions starts with StartFreshRun and sets the result fields before the
 * entry meant to use them.
 */
#include <gtest/gtest.h>

#include "tree/tree_counts.h"
#include "tree_fixture.h"

namespace {

Board StartingBoard() {
  Model().Reset(true);
  Board board;
  Model().GetBoard(false, board);
  return board;
}

// Decode, Resolve and Execute play the move in that order, and the board is read before the second
// Reset puts the shared model back for the next caller. The check is an EXPECT because a gtest
// ASSERT cannot stand in a function that returns a value.
Board BoardAfter(const char* move) {
  Model().Reset(true);
  Model().Decode(move);
  Model().Resolve();
  Model().Execute();
  EXPECT_FALSE(Model().Failed()) << move;
  Board board;
  Model().GetBoard(false, board);
  Model().Reset(true);
  return board;
}

TEST(PackCells, StartingPositionAndSlot) {
  const PackedCells packed = PackCells(StartingBoard());
  const PackedCells expected = {0x84, 0x6A, 0xC6, 0x48, 0x22, 0x22, 0x22, 0x22, 0,    0,   0,
                                0,    0,    0,    0,    0,    0,    0,    0,    0,    0,   0,
                                0,    0,    0x33, 0x33, 0x33, 0x33, 0x95, 0x7B, 0xD7, 0x59};
  EXPECT_EQ(packed, expected);
  // The four filled groups of bytes add up to 508 + 136 + 204 + 576 = 1424, a sum that belongs to
  // slot 0.
  int sum = 0;
  for (uint8_t b : packed) sum += b;
  EXPECT_EQ(sum, 1424);
  EXPECT_EQ(SlotOf(packed), 0);

  // e2-e4 moves a low-half square to a low-half square: same sum, same slot;
  // the en-passant marker on e3 leaves no trace.
  const Board afterE4 = BoardAfter("e4");
  // Without a marker on e3 the comparison with the cleared board would prove nothing.
  ASSERT_EQ(afterE4.cells[CellIndex(5, 3)].marker, 1);
  Board cleared = afterE4;
  cleared.cells[CellIndex(5, 3)] = BoardCell{0, 0, 0};
  EXPECT_EQ(SlotOf(PackCells(afterE4)), 0);
  EXPECT_EQ(PackCells(afterE4), PackCells(cleared));
  EXPECT_NE(PackCells(afterE4), packed);
}

TEST(EnterPosition, IdentityIsBoardAndSideFlag) {
  StartFreshRun();
  PositionTable& table = Positions();
  const Board start = StartingBoard();
  // The third argument is the ply, whose parity gives the side flag: plies 1 and 3 give 1, ply 2
  // gives 0. The fourth is the game.
  ASSERT_EQ(EnterPosition(table, start, 1, 1), PositionFault::None);
  EXPECT_TRUE(table.newPosition);
  EXPECT_EQ(Counts().currentPosition, 1);

  // Same board under an even ply: a different position.
  ASSERT_EQ(EnterPosition(table, start, 2, 2), PositionFault::None);
  EXPECT_EQ(Counts().currentPosition, 2);
  // Same board and parity again: found, occurrences raised, first game kept.
  ASSERT_EQ(EnterPosition(table, start, 3, 7), PositionFault::None);
  EXPECT_FALSE(table.newPosition);
  EXPECT_EQ(Counts().currentPosition, 1);
  EXPECT_EQ(Counts().uniquePositions, 2);

  BuildPositionIndex(table);
  const PositionRecord& first = LocateRecord(table, 1);
  EXPECT_EQ(first.occurrences, 2);
  EXPECT_EQ(first.firstGame, 1);
  EXPECT_EQ(first.sideFlag, 1);
  EXPECT_EQ(LocateRecord(table, 2).sideFlag, 0);
}

TEST(EnterPosition, CountsResultsOnlyWhenTheyApply) {
  struct Case {
    uint8_t result;
    int16_t white, draws, black;
    bool unknown;
  };
  const Case cases[] = {{1, 1, 0, 0, false}, {2, 0, 1, 0, false}, {3, 0, 0, 1, false}, {0, 0, 1, 0, true}};
  for (const Case& c : cases) {
    StartFreshRun();
    const Board start = StartingBoard();
    Counts().gameResult = c.result;
    // The first entry must add no result. After three entries each of the two positions then holds
    // exactly one: position 1 from its second visit, position 2 from its first. Result 0 lands in
    // the draws and also raises the unknown flag.
    Counts().resultApplies = false;
    EnterPosition(Positions(), start, 1, 1);
    Counts().resultApplies = true;
    EnterPosition(Positions(), start, 1, 2);  // found: adds the result
    EnterPosition(Positions(), start, 2, 2);  // new: stored with the result
    BuildPositionIndex(Positions());
    for (int16_t k : {1, 2}) {
      const PositionRecord& r = LocateRecord(Positions(), k);
      EXPECT_EQ(r.whiteWins, c.white) << int(c.result);
      EXPECT_EQ(r.draws, c.draws) << int(c.result);
      EXPECT_EQ(r.blackWins, c.black) << int(c.result);
    }
    EXPECT_EQ(Counts().unknownResultsSeen, c.unknown) << int(c.result);
  }
}

// Boards with a few pieces whose packed bytes all fall into slot 0.
std::vector<Board> BoardsInSlotZero(int wanted) {
  // Ordered triples of distinct squares never give the same board twice; on equal squares one
  // piece would overwrite another. Every loop tests the size, so reaching the wanted number ends
  // the whole search. If the triples run out first, fewer boards come back.
  std::vector<Board> boards;
  for (int a = 0; a < 64 && static_cast<int>(boards.size()) < wanted; ++a) {
    for (int b = 0; b < 64 && static_cast<int>(boards.size()) < wanted; ++b) {
      for (int c = 0; c < 64 && static_cast<int>(boards.size()) < wanted; ++c) {
        if (a == b || b == c || a == c) continue;
        Board board{};
        board.cells[a] = {King, White, 0};
        board.cells[b] = {King, Black, 0};
        board.cells[c] = {Queen, White, 0};
        if (SlotOf(PackCells(board)) == 0) boards.push_back(board);
      }
    }
  }
  return boards;
}

TEST(EnterPosition, SlotHoldsSevenHundred) {
  StartFreshRun();
  const std::vector<Board> boards = BoardsInSlotZero(701);
  ASSERT_EQ(boards.size(), 701u);
  // Another slot still has room, and that does not help slot 0.
  Board elsewhere{};
  elsewhere.cells[CellIndex(2, 1)] = {King, White, 0};
  ASSERT_EQ(SlotOf(PackCells(elsewhere)), 12);
  ASSERT_EQ(EnterPosition(Positions(), elsewhere, 1, 1), PositionFault::None);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(EnterPosition(Positions(), boards[i], 2, 1), PositionFault::None);
  ASSERT_EQ(Positions().slots[0].fill, 700);
  // A full slot refuses only new boards: one already stored is still found and counted.
  EXPECT_EQ(EnterPosition(Positions(), boards[699], 2, 1), PositionFault::None);  // known
  EXPECT_EQ(EnterPosition(Positions(), boards[700], 2, 1), PositionFault::SlotFull);
  EXPECT_EQ(Counts().uniquePositions, 701);
  EXPECT_STREQ(PositionFaultText(PositionFault::SlotFull),
               "Game collection (or move range) too large (slots)");
}

TEST(EnterEndMarker, EmptyBoardCountedAmongPositions) {
  StartFreshRun();
  EnterPosition(Positions(), StartingBoard(), 1, 1);
  // A White win is pending here, to show that the end marker takes no result.
  Counts().resultApplies = true;
  Counts().gameResult = 1;
  ASSERT_EQ(EnterEndMarker(Positions()), PositionFault::None);
  EXPECT_EQ(Positions().endMarker, 2);
  EXPECT_EQ(Counts().uniquePositions, 2);
  BuildPositionIndex(Positions());
  const PositionRecord& end = LocateRecord(Positions(), 2);
  EXPECT_EQ(end.board, PackedCells{});
  EXPECT_EQ(end.sideFlag, 0);
  EXPECT_EQ(end.firstGame, 0);
  EXPECT_EQ(end.occurrences, 1);
  EXPECT_EQ(end.whiteWins + end.draws + end.blackWins, 0);
}


uint64_t OneHashForAll(const PackedCells&, uint8_t) { return 42; }

TEST(EnterPosition, SharedHashesNeverMergePositions) {
  // Every board hashes alike: the packed board alone tells them apart, also
  // after the index has grown several times.
  StartFreshRun();
  PositionTable& table = Positions();
  // 600 boards under two parities make 1200 positions in slot 0, more than the 700 the default
  // limits allow there.
  PreparePositions(table, kLargeLimits);  // one slot takes them all
  table.hash = OneHashForAll;
  const std::vector<Board> boards = BoardsInSlotZero(600);
  for (int round = 1; round <= 2; ++round) {
    for (std::size_t i = 0; i < boards.size(); ++i) {
      for (int16_t ply : {1, 2}) {
        ASSERT_EQ(EnterPosition(table, boards[i], ply, round), PositionFault::None);
        // Board i gets the numbers 2i + 1 and 2i + 2, so board 1 gets 3 and 4, and the second
        // round must find the same ones.
        EXPECT_EQ(Counts().currentPosition, static_cast<int32_t>(2 * i + ply)) << i;
        EXPECT_EQ(table.newPosition, round == 1);
      }
    }
  }
  EXPECT_EQ(Counts().uniquePositions, 1200);
  BuildPositionIndex(table);
  for (int32_t k = 1; k <= 1200; ++k) {
    const PositionRecord& r = LocateRecord(table, k);
    EXPECT_EQ(r.occurrences, 2);
    EXPECT_EQ(r.firstGame, 1);
    EXPECT_EQ(r.board, PackCells(boards[(k - 1) / 2]));
  }
}

TEST(EnterPosition, CountsFollowTheLimits) {
  // 16-bit counts wrap as the default mode always did; wide ones go on.
  for (bool wide : {false, true}) {
    StartFreshRun();
    TableLimits limits;
    limits.wideCounts = wide;
    PreparePositions(Positions(), limits);
    const Board start = StartingBoard();
    Counts().gameResult = 1;
    Counts().resultApplies = true;
    // Each entry adds one occurrence and one White win, so both counts must stay equal. In 16 bits
    // they end at 40000 - 65536 = -25536, which CountText still gives as 40000.
    for (int i = 0; i < 40000; ++i) EnterPosition(Positions(), start, 1, 1);
    const PositionRecord& r = LocateRecord(Positions(), 1);
    EXPECT_EQ(LoadCount(limits, r.occurrences), wide ? 40000 : 40000 - 65536);
    EXPECT_EQ(r.whiteWins, r.occurrences);
    EXPECT_EQ(CountText(limits, LoadCount(limits, r.occurrences), 5), "40000");
  }
  TableLimits wide;
  wide.wideCounts = true;
  // A record keeps every count below 2^32 and stops there.
  const StoredCount mostStored = std::numeric_limits<StoredCount>::max();
  // Starts one below the top: the first raise reaches it, the second must stay there instead of
  // going round to 0.
  StoredCount stored = StoreCount(wide, mostStored - 1);
  RaiseStoredCount(wide, stored);
  EXPECT_EQ(LoadCount(wide, stored), int64_t{mostStored});
  RaiseStoredCount(wide, stored);
  EXPECT_EQ(stored, mostStored);
  // The low 32 bits of 2^40 are all 0, so plain truncation would lose the count; it has to be
  // clamped.
  EXPECT_EQ(StoreCount(wide, int64_t{1} << 40), mostStored);
  const int64_t most = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(RaisedCount(wide, most, 1), most);
  EXPECT_EQ(SaturatedSum(wide, most - 1, 5), most);
  // Sums are capped even in the default mode, where raising a count wraps: 30000 + 5000 = 35000
  // becomes 32767.
  EXPECT_EQ(SaturatedSum(TableLimits{}, 30000, 5000), 32767);
}

}  // namespace
