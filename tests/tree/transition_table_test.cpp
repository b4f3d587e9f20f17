/*
 * Checks how moves between numbered positions are recorded, completed with end transitions and
 * sorted. Most tests pass bare position numbers without entering any board, since recording needs
 * only the two numbers, the text and the table's new-position flag. End transitions also need the
 * tallies of the positions and the number of the end marker, so these must be in place first.
 * Records and texts are numbered from 1, and the counts that say how far they are filled live in
 * the global Counts().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "tree/tree_counts.h"
#include "tree_fixture.h"

namespace {

// Records a -> b as the replay does: b is entered first.
TransitionFault Record(int16_t a, int16_t b, bool bIsNew, const char* text) {
  // EnterPosition would leave this flag behind for the destination. Here it is set by hand, which
  // lets a test choose between the path for new destinations and the one for known ones.
  Positions().newPosition = bIsNew;
  return RecordTransition(Transitions(), Positions(), a, b, MakeMoveText(text));
}

TEST(RecordTransition, OnePairOneRecordFirstTextKept) {
  StartFreshRun();
  ASSERT_EQ(Record(1, 2, true, "Nf3"), TransitionFault::None);
  ASSERT_EQ(Record(1, 2, false, "Nf3+"), TransitionFault::None);  // same pair, other text
  ASSERT_EQ(Record(2, 3, true, "Nf3"), TransitionFault::None);    // same text elsewhere
  ASSERT_EQ(Record(4, 3, false, "e4"), TransitionFault::None);    // transposition into 3
  EXPECT_EQ(Counts().transitions, 3);
  // The texts are Nf3, Nf3+ and e4. Nf3+ is counted although its pair was already known and no
  // record refers to it, so a text is entered even when no transition is added.
  EXPECT_EQ(Counts().uniqueTextMoves, 3);
  const auto& r = Transitions().records;
  EXPECT_EQ(MoveTextOf(Transitions(), r[1]), "Nf3");
  EXPECT_EQ(r[2].move, r[1].move);
  EXPECT_EQ(r[3].from, 4);
  EXPECT_EQ(MoveTextOf(Transitions(), r[3]), "e4");
  EXPECT_FALSE(Positions().newPosition);
}

TEST(RecordTransition, MoveTextLimit) {
  StartFreshRun();
  for (int k = 1; k <= kMaxMoveTexts; ++k) {
    ASSERT_EQ(Record(1, static_cast<int16_t>(k + 1), true, std::to_string(k).c_str()), TransitionFault::None);
  }
  EXPECT_EQ(Record(1, 2, false, "1"), TransitionFault::None);  // a known text still fits
  // The stored texts are all numerals, so this one cannot match any of them. The refused text
  // leaves the count at the limit.
  EXPECT_EQ(Record(1, 9999, true, "new"), TransitionFault::TooManyTexts);
  EXPECT_EQ(Counts().uniqueTextMoves, kMaxMoveTexts);
  EXPECT_EQ(TransitionFaultText(TransitionFault::TooManyTexts), "Too many unique moves");
}

TEST(RecordTransition, TransitionLimitOnBothPaths) {
  for (bool intoNewPosition : {true, false}) {
    StartFreshRun();
    for (int16_t k = 1; k <= kMaxTransitions; ++k) {
      // One text for all transitions keeps the text limit out of the way, so only the transition
      // limit can be met.
      ASSERT_EQ(Record(1, static_cast<int16_t>(k + 1), true, "e4"), TransitionFault::None);
    }
    EXPECT_EQ(Record(1, 2, false, "e4"), TransitionFault::None);  // known pair: no new record
    if (intoNewPosition) {
      EXPECT_EQ(Record(1, 9000, true, "e4"), TransitionFault::TooManyNew);
      // On this path the count is raised before the fault is returned and ends one past the last
      // stored record; the path for known destinations leaves it at 6500. Code that reads the
      // records after a fault must allow for this.
      EXPECT_EQ(Counts().transitions, 6501);
    } else {
      EXPECT_EQ(Record(3, 2, false, "e4"), TransitionFault::TooManyKnown);
      EXPECT_EQ(Counts().transitions, 6500);
    }
  }
  EXPECT_EQ(TransitionFaultText(TransitionFault::TooManyNew), "Too many Position ties. Limit is 6500");
  EXPECT_EQ(TransitionFaultText(TransitionFault::TooManyKnown), "Too many Position ties (b). Limit is 6500");
}

TEST(AddEndTransitions, OnePerPositionWithResults) {
  StartFreshRun();
  Model().Reset(true);
  Board board;
  Model().GetBoard(false, board);
  // Four positions made up of the starting board under both parities and
  // two lone kings; results at positions 3 and 4 only.
  EnterPosition(Positions(), board, 1, 1);
  EnterPosition(Positions(), board, 2, 1);
  // From here on each entry brings a White win, so positions 1 and 2 stay without results while 3
  // and 4 get one each.
  Counts().gameResult = 1;
  Counts().resultApplies = true;
  Board king{};
  king.cells[0] = {King, White, 0};
  EnterPosition(Positions(), king, 1, 1);
  king.cells[1] = {King, Black, 0};
  EnterPosition(Positions(), king, 1, 1);
  Record(1, 2, false, "a");
  Record(2, 3, false, "b");
  Record(1, 3, false, "c");
  Record(3, 4, false, "d");
  ASSERT_EQ(EnterEndMarker(Positions()), PositionFault::None);
  BuildPositionIndex(Positions());
  ASSERT_EQ(AddEndTransitions(Transitions(), Positions()), TransitionFault::None);
  // Four moves and two ends, 3 to 5 and 4 to 5, where 5 is the end marker. Position 3 is reached
  // from both 2 and 1 but gets a single end.
  EXPECT_EQ(Counts().transitions, 6);
  const auto& r = Transitions().records;
  EXPECT_EQ(r[5].from, 3);
  EXPECT_EQ(r[6].from, 4);
  EXPECT_EQ(r[5].to, 5);
  EXPECT_EQ(MoveTextOf(Transitions(), r[6]), "*END*");
  EXPECT_EQ(Counts().uniqueTextMoves, 5);
}

// Transitions drawn at random among positions of which some have results,
// many of them into the same positions, under the given limits.
void FillRandomTables(const TableLimits& limits, int32_t positions, int32_t transitions) {
  Counts() = TreeCounts{};
  PreparePositions(Positions(), limits);
  PrepareTransitions(Transitions(), limits);
  std::mt19937 random(11);
  // The tables are written directly, without EnterPosition or RecordTransition, so the counts and
  // the end marker must be set here by hand. The extra record at the back is the marker's.
  Positions().records.resize(positions + 1);
  for (int32_t k = 1; k <= positions; ++k) {
    PositionRecord& r = Positions().records[k - 1];
    r.number = k;
    // About a third of the positions get a result, a draw or a Black win. White wins stay 0, which
    // is why the test using these tables adds up only the other two.
    if (random() % 3 == 0) (random() % 2 == 0 ? r.draws : r.blackWins) = 1;
  }
  Counts().uniquePositions = positions + 1;
  Positions().endMarker = positions + 1;
  MakeRoomForTransitions(Transitions(), transitions);
  for (int32_t t = 1; t <= transitions; ++t) {
    const auto from = static_cast<int32_t>(random() % positions + 1);
    const auto to = static_cast<int32_t>(random() % positions + 1);
    Transitions().records[t] = Transition{from, to, 0, 0, 1};
  }
  Counts().transitions = transitions;
  // All the transitions refer to text number 1, which is this one.
  Transitions().texts.push_back(MakeMoveText("e4"));
  Counts().uniqueTextMoves = 1;
}

TEST(AddEndTransitions, InOrderOfTheFirstMoveIntoEachDestination) {
  // The default table, and sharded ones large enough to be split between
  // threads; each gives what recording an end for every transition in turn
  // gives.
  for (auto [limits, positions, transitions] : {std::tuple{kDefaultLimits, 2000, 4000}, {kLargeLimits, 2000, 4000},
                                                {kLargeLimits, 150000, 400000}}) {
    FillRandomTables(limits, positions, transitions);
    std::vector<int32_t> expected;
    std::vector<bool> seen(positions + 1, false);
    // The plain reference: one pass in table order that takes a destination with results the first
    // time it appears. With moves into 7, 3, 7 and results at both, the ends come from 7, then 3.
    for (int32_t t = 1; t <= transitions; ++t) {
      const int32_t to = Transitions().records[t].to;
      const PositionRecord& r = Positions().records[to - 1];
      if (r.draws + r.blackWins > 0 && !seen[to]) expected.push_back(to);
      seen[to] = true;
    }
    const auto ends = static_cast<int32_t>(expected.size());
    // Guards against a draw with so few ends that the comparison would show little.
    ASSERT_GT(ends, positions / 5);
    ASSERT_EQ(AddEndTransitions(Transitions(), Positions()), TransitionFault::None) << transitions;
    ASSERT_EQ(Counts().transitions, transitions + ends);
    ASSERT_EQ(Counts().uniqueTextMoves, 2);
    for (int32_t k = 0; k < ends; ++k) {
      const Transition& t = Transitions().records[transitions + 1 + k];
      ASSERT_EQ(t.from, expected[k]) << transitions << " end " << k;
      ASSERT_EQ(t.to, positions + 1);
      ASSERT_EQ(MoveTextOf(Transitions(), t), "*END*");
    }
    // The pairs are known afterwards.
    EXPECT_EQ(RecordTransition(Transitions(), Positions(), expected.back(), positions + 1, MakeMoveText("x")),
              TransitionFault::None);
    EXPECT_EQ(Counts().transitions, transitions + ends);
  }
}

bool SortedByNumbers(const MappableTable<Transition>& r, int lo, int hi) {
  // Each record is compared with its successor, so the loop stops before hi, which is itself part
  // of the range. Equal pairs pass.
  for (int i = lo; i < hi; ++i) {
    if (r[i].from > r[i + 1].from || (r[i].from == r[i + 1].from && r[i].to > r[i + 1].to)) return false;
  }
  return true;
}

TEST(SortTransitions, BothOrdersAndDeletedLast) {
  std::mt19937 random(7);
  for (int size : {1, 2, 3, 10, 257, 6500}) {
    StartFreshRun();
    auto& r = Transitions().records;
    // Distinct pairs, a few deleted ones among them.
    for (int i = 1; i <= size; ++i) {
      // Sources repeat after 97 records, so larger sizes also test the order by destination within
      // one source. The order number size - i falls as i rises and is unique, which gives the
      // second sort a different and strict order to reach.
      r[i] = Transition{static_cast<int16_t>(i % 97), static_cast<int16_t>(i), static_cast<int16_t>(size - i),
                        static_cast<int16_t>(i), 0};
      if (i % 13 == 0) r[i].from = r[i].to = kDeleted;
    }
    std::shuffle(r.begin() + 1, r.begin() + size + 1, random);
    // The record after the range, where there is one, is left alone.
    const Transition outside = r[std::min(size + 1, int{kMaxTransitions})];
    Transitions().order = SortOrder::ByNumbers;
    SortTransitions(Transitions(), 1, static_cast<int16_t>(size));
    EXPECT_TRUE(SortedByNumbers(r, 1, size)) << size;
    // Every 13th record was deleted: for size 257 that makes 19, expected at 239 to 257.
    const int deleted = size / 13;
    for (int i = size - deleted + 1; i <= size; ++i) EXPECT_EQ(r[i].from, kDeleted) << size;
    if (size < kMaxTransitions) {
      EXPECT_EQ(r[size + 1].from, outside.from);
    }

    // Sorts the result of the first sort again by another key. Deleted records kept their order
    // numbers, so they now stand among the others.
    Transitions().order = SortOrder::ByOrderNumbers;
    SortTransitions(Transitions(), 1, static_cast<int16_t>(size));
    for (int i = 1; i < size; ++i) EXPECT_LT(r[i].fromOrder, r[i + 1].fromOrder) << size;
  }
}


TEST(RecordTransition, TextsDifferingOnlyInLengthStayApart) {
  StartFreshRun();
  // The explicit length keeps the final zero character; built from the literal alone, the view
  // would end before it and equal "e4".
  const std::string_view withZero("e4\0", 3);
  ASSERT_EQ(RecordTransition(Transitions(), Positions(), 1, 2, MakeMoveText("e4")), TransitionFault::None);
  ASSERT_EQ(RecordTransition(Transitions(), Positions(), 1, 3, MakeMoveText(withZero)), TransitionFault::None);
  ASSERT_EQ(RecordTransition(Transitions(), Positions(), 1, 4, MakeMoveText("e4")), TransitionFault::None);
  EXPECT_EQ(Counts().uniqueTextMoves, 2);
  EXPECT_EQ(MoveTextOf(Transitions(), Transitions().records[2]), withZero);
  EXPECT_EQ(Transitions().records[3].move, Transitions().records[1].move);
}

}  // namespace
