#include <gtest/gtest.h>

#include <cmath>

#include "../report_capture.h"
#include "graph_builder.h"
#include "tree/tree_counts.h"

namespace {

struct Candidate {
  const char* move;
  int occurrences, white, draws, black;
  double rating;  // kNoRating when too few games
};

void Analyse(int16_t minimum) {
  DetectCycles(Cycles(), Positions(), Transitions(), Counts().transitions);
  BackSolve(Positions(), Transitions(), Counts().transitions, minimum, Ratings());
}

TEST(Pipeline, London1851AtTwentyFourPlies) {
  StartFreshRun();
  LoadCollection(DataFile("London1851.pgn"));
  ASSERT_EQ(BuildTables(24), "");
  EXPECT_EQ(Games().count, 251);
  EXPECT_EQ(Counts().uniquePositions, 4228);
  EXPECT_EQ(Counts().uniqueTextMoves, 413);
  EXPECT_EQ(Counts().transitions, 4525);
  ReportCapture console;
  ASSERT_TRUE(console.Run([] { Analyse(5); }));
  EXPECT_EQ(console.Output(), "");

  const Candidate expected[] = {{"e4", 185, 198, 37, 194, -0.71}, {"d4", 21, 42, 14, 37, -1.00},
                                {"f4", 15, 10, 5, 11, -5.00},     {"c4", 28, 26, 14, 24, -2.50},
                                {"Nf3", 1, 3, 5, 3, 0.00},        {"e3", 1, 0, 0, 3, kNoRating}};
  const std::vector<Transition> moves = MovesFrom(1);
  ASSERT_EQ(moves.size(), std::size(expected));
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Candidate& c = expected[i];
    const PositionRecord& r = LocateRecord(Positions(), moves[i].to);
    const PathTally& paths = Ratings().paths[moves[i].to];
    EXPECT_EQ(MoveTextOf(Transitions(), moves[i]), c.move);
    EXPECT_EQ(r.occurrences, c.occurrences) << c.move;
    EXPECT_EQ(paths.whiteWins, c.white) << c.move;
    EXPECT_EQ(paths.draws, c.draws) << c.move;
    EXPECT_EQ(paths.blackWins, c.black) << c.move;
    EXPECT_NEAR(Ratings().entries[moves[i].to].rating, c.rating, 0.005) << c.move;
  }

  // Depth parity: odd exactly where White is to move (side flag 0), the
  // start (side flag 1 like the position after White's first move) at depth 1.
  const auto& index = Positions().index;
  EXPECT_EQ(index[1].order, 1);
  for (int16_t k = 2; k < Positions().endMarker; ++k) {
    EXPECT_EQ(index[k].order % 2 != 0, LocateRecord(Positions(), k).sideFlag == 0) << k;
  }
}

TEST(Pipeline, RealRepetitionsAreBrokenUntilAnOrderExists) {
  StartFreshRun();
  LoadCollection(DataFile("WorldChamp1886.pgn"));
  ASSERT_EQ(BuildTables(400), "");
  const int16_t recorded = Counts().transitions;
  ReportCapture console(std::string(20, '\n'));
  ASSERT_TRUE(console.Run([] { Analyse(5); }));
  EXPECT_NE(console.Output().find("restarting Analysis"), std::string::npos);
  EXPECT_GT(Cycles().count, 0);
  EXPECT_LT(Counts().transitions, recorded);
  // Every transition taken out is listed once, as it was.
  EXPECT_EQ(Counts().transitions + static_cast<int32_t>(Cycles().deleted.size()), recorded);
  for (const Transition& tr : Cycles().deleted) EXPECT_NE(tr.from, kDeleted);
  for (int16_t t = 1; t <= Counts().transitions; ++t) {
    const Transition& tr = Transitions().records[t];
    EXPECT_NE(tr.from, kDeleted);
    EXPECT_LT(tr.fromOrder, tr.toOrder) << tr.from << "->" << tr.to;
  }
  // Back-solving turned the order words into depths: order again to check.
  for (int16_t k = 1; k <= Counts().uniquePositions; ++k) Positions().index[k].order = 0;
  ClearCycleState(Cycles());
  DetectCycles(Cycles(), Positions(), Transitions(), Counts().transitions);
  EXPECT_EQ(Cycles().count, 0);
  ExpectValidOrder();
}

TEST(Pipeline, CapablancaFillsTheTransitionTable) {
  StartFreshRun();
  LoadCollection(DataFile("Capablanca.pgn"));
  int32_t entered = 0;
  EXPECT_EQ(BuildTables(24, &entered), "Too many Position ties. Limit is 6500");
  EXPECT_EQ(Counts().transitions, 6501);
  EXPECT_LT(entered, Games().count);
}

TEST(Pipeline, ResultsCountAtTheLastReplayedPosition) {
  // The first game is cut at ply 2; the second ends after ply 1. Both have
  // an unknown result, tallied as a draw.
  StartFreshRun();
  LoadCollection(WriteTempGames("short.pgn", "1.e4 e5 2.Nf3 Nc6 *\n\n1.d4 *\n"));
  ASSERT_EQ(BuildTables(2), "");
  EXPECT_TRUE(Counts().unknownResultsSeen);
  // 1 start, 2 after e4, 3 after e5, 4 after d4, 5 end marker.
  EXPECT_EQ(Counts().uniquePositions, 5);
  const int16_t draws[] = {0, 0, 1, 1, 0};
  for (int16_t k = 1; k <= 5; ++k) EXPECT_EQ(LocateRecord(Positions(), k).draws, draws[k - 1]) << k;
  // End transitions from 3 and 4.
  EXPECT_EQ(Counts().transitions, 5);
  Analyse(1);
  // The paths are carried back; the records keep the games' own results.
  EXPECT_EQ(Ratings().paths[1].draws, 2);
  for (int16_t k = 1; k <= 5; ++k) EXPECT_EQ(LocateRecord(Positions(), k).draws, draws[k - 1]) << k;
}

}  // namespace
