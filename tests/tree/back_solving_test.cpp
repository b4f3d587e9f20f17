#include <gtest/gtest.h>

#include <algorithm>

#include "../report_capture.h"
#include "graph_builder.h"
#include "tree/tree_counts.h"

namespace {

TEST(RatePosition, WorkedValuesWithMinimumFive) {
  struct Case {
    int w, d, b;
    double rating;
  };
  const Case cases[] = {{3, 1, 1, 1.5},   {2, 2, 1, 0.5},    {1, 2, 2, -1.5}, {1, 3, 1, 0},
                        {2, 3, 0, 0.875}, {0, 3, 2, -2.875}, {0, 1, 4, -3.5}, {5, 5, 0, 1.25},
                        {0, 5, 5, -1.25}, {10, 0, 0, 5}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(RatePosition(c.w, c.d, c.b, 5), c.rating) << c.w << "," << c.d << "," << c.b;
  }
}

TEST(RatePosition, DrawsEqualToTheMarginTakeTheSecondBranch) {
  // D = |W - B|: the rescaled reals of the two sides may round either way,
  // the counts do not. Six games rescaled to five give -5/6, not -2.60.
  struct Case {
    int w, d, b;
    double rating;
  };
  const Case cases[] = {
      {1, 2, 3, -5.0 / 6}, {3, 2, 1, 5.0 / 6}, {2, 1, 3, -5.0 / 12}, {3, 1, 2, 5.0 / 12}};
  for (const Case& c : cases) {
    EXPECT_NEAR(RatePosition(c.w, c.d, c.b, 5), c.rating, 1e-12) << c.w << "," << c.d << "," << c.b;
  }
}

TEST(Combine, MaximumForWhiteMinimumForBlack) {
  struct Case {
    int16_t depth;
    double current, offered, result;
  };
  const Case cases[] = {{1, -99.99, 0.5, 0.5}, {1, 1.5, 0.5, 1.5},   {3, 0.5, 0.5, 0.5},
                        {2, 99.99, 0.5, 0.5},  {2, -1.5, 0.5, -1.5}, {1, -99.99, -120.0, -99.99}};
  for (const Case& c : cases) EXPECT_EQ(Combine(c.depth, c.current, c.offered), c.result);
}

void Solve(int16_t minimum) {
  ReportCapture console;
  DetectCycles(Cycles(), Positions(), Transitions(), Counts().transitions);
  BackSolve(Positions(), Transitions(), Counts().transitions, minimum, Ratings());
}

double RatingOf(int16_t k) { return Ratings().entries[k].rating; }

TEST(BackSolve, BestSiblingForTheSideToMove) {
  // Three frontier positions rated 1.5, 0.5 and -1.5 below a common
  // predecessor p, White to move at p when it is the start, Black to move
  // when one move leads to it. The fourth leaf has too few games; the last
  // position is the end marker.
  const std::vector<Tally> leaves = {{3, 1, 1}, {2, 2, 1}, {1, 2, 2}, {0, 1, 0}};
  for (bool whiteToMove : {true, false}) {
    std::vector<Tally> tallies;
    const int p = whiteToMove ? 1 : 2;
    tallies.resize(p);
    tallies.insert(tallies.end(), leaves.begin(), leaves.end());
    tallies.push_back({});
    const int end = static_cast<int>(tallies.size());
    std::vector<std::pair<int, int>> edges;
    if (!whiteToMove) edges.emplace_back(1, 2);
    for (int leaf = p + 1; leaf < end; ++leaf) {
      edges.emplace_back(p, leaf);
      edges.emplace_back(leaf, end);
    }
    MakeGraph(tallies, edges);
    Solve(5);
    EXPECT_DOUBLE_EQ(RatingOf(static_cast<int16_t>(p)), whiteToMove ? 1.5 : -1.5);
    EXPECT_DOUBLE_EQ(RatingOf(static_cast<int16_t>(p + 1)), 1.5);
    EXPECT_DOUBLE_EQ(RatingOf(static_cast<int16_t>(p + 3)), -1.5);
    EXPECT_DOUBLE_EQ(RatingOf(static_cast<int16_t>(p + 4)), kNoRating);
    EXPECT_DOUBLE_EQ(RatingOf(static_cast<int16_t>(end)), kNoRating);
    const PathTally& top = Ratings().paths[p];
    EXPECT_EQ(top.whiteWins, 6);
    EXPECT_EQ(top.draws, 6);
    EXPECT_EQ(top.blackWins, 4);
    EXPECT_EQ(Positions().index[p].order % 2 != 0, whiteToMove);  // depth parity
    EXPECT_EQ(Transitions().order, SortOrder::ByNumbers);
    std::sort(edges.begin(), edges.end());
    EXPECT_EQ(Pairs(), edges);
  }
}

TEST(BackSolve, SixGamesOfOneLineAtMinimumFive) {
  // 1.e4 e5 six times: 1-0, two draws, three 0-1. Both moves show -0.83.
  MakeGraph({{}, {}, {1, 2, 3}, {}}, {{1, 2}, {2, 3}, {3, 4}});
  Solve(5);
  EXPECT_NEAR(RatingOf(2), -5.0 / 6, 1e-12);
  EXPECT_NEAR(RatingOf(3), -5.0 / 6, 1e-12);
}

TEST(BackSolve, TalliesSaturateAcrossTranspositions) {
  // 4 is reached through 2 and through 3: the start counts it twice.
  MakeGraph({{1, 0, 0}, {}, {}, {30000, 20000, 5}, {}}, {{1, 2}, {1, 3}, {2, 4}, {3, 4}, {4, 5}});
  Solve(5);
  const PathTally& start = Ratings().paths[1];
  EXPECT_EQ(start.whiteWins, 32767);
  EXPECT_EQ(start.draws, 32767);
  EXPECT_EQ(start.blackWins, 10);
  EXPECT_EQ(Ratings().paths[2].whiteWins, 30000);
}

TEST(BackSolve, TooFewGamesEverywhere) {
  MakeGraph({{}, {}, {1, 0, 0}, {}}, {{1, 2}, {2, 3}, {3, 4}});
  Solve(5);
  for (int16_t k = 1; k <= 4; ++k) EXPECT_DOUBLE_EQ(RatingOf(k), kNoRating) << k;
  // Exactly the minimum qualifies.
  MakeGraph({{}, {}, {1, 0, 0}, {}}, {{1, 2}, {2, 3}, {3, 4}});
  Solve(1);
  EXPECT_DOUBLE_EQ(RatingOf(3), 1.0);
  EXPECT_DOUBLE_EQ(RatingOf(1), 1.0);
}

TEST(BackSolve, OffersOfEightyEightOrMoreAreIgnored) {
  // With a minimum of 100 a clean sweep rates 100: too high to be offered.
  MakeGraph({{}, {100, 0, 0}, {}}, {{1, 2}, {2, 3}});
  Solve(100);
  EXPECT_DOUBLE_EQ(RatingOf(2), 100.0);
  EXPECT_DOUBLE_EQ(RatingOf(1), kMaximumStart);
}

}  // namespace
