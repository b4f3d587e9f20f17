#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

#include "../report_capture.h"
#include "graph_builder.h"
#include "tree/looping_games.h"
#include "tree/tree_counts.h"

namespace {

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

void Detect() { DetectCycles(Cycles(), Positions(), Transitions(), Counts().transitions); }

// Moves in a line from position 1, more than the default table holds, and
// a draw at its end, position 7001.
constexpr int kLine = 7000;
std::vector<std::pair<int, int>> LongLine() {
  std::vector<std::pair<int, int>> edges;
  for (int k = 1; k <= kLine; ++k) edges.emplace_back(k, k + 1);
  return edges;
}

// Cycle handling of the graph in large mode: what it told.
std::string DetectLarge(std::vector<Tally> tallies, const std::vector<std::pair<int, int>>& edges) {
  tallies[kLine].draws = 1;
  MakeGraph(tallies, edges);
  Positions().limits = kLargeLimits;
  ReportCapture console;
  EXPECT_TRUE(console.Run(Detect));
  return console.Output();
}

TEST(DetectCycles, TranspositionsOrderInOneAttempt) {
  // 1 start; 2 and 3 after its two moves; 4 reached from both; 5 the end marker.
  MakeGraph({{}, {}, {}, {1, 0, 0}, {}}, {{1, 2}, {1, 3}, {2, 4}, {3, 4}, {4, 5}});
  ReportCapture console;
  EXPECT_TRUE(console.Run(Detect));
  EXPECT_EQ(console.Output(), "");
  EXPECT_EQ(Counts().transitions, 5);
  EXPECT_EQ(Cycles().count, 0);
  ExpectValidOrder();
  EXPECT_EQ(Positions().index[5].order, 5);
}

TEST(DetectCycles, KnightsOutAndBackRestartOnce) {
  // 1.Nf3 Nf6 2.Ng1 Ng8 3.Nf3: the position after 1.Nf3 recurs.
  StartFreshRun();
  LoadCollection(WriteTempGames("knights.pgn", "[Event \"loop\"]\n\n1.Nf3 Nf6 2.Ng1 Ng8 3.Nf3 1-0\n"));
  ASSERT_EQ(BuildTables(24), "");
  ASSERT_EQ(Pairs(), (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {2, 6}, {3, 4}, {4, 5}, {5, 2}}));
  ReportCapture console;
  EXPECT_TRUE(console.Run(Detect));
  EXPECT_EQ(console.Output(), "\a\n One or more games with repeated moves--restarting Analysis\n");
  EXPECT_EQ(Cycles().count, 5);
  EXPECT_EQ(std::vector<int32_t>(Cycles().list.begin(), Cycles().list.begin() + 5), (std::vector<int32_t>{3, 4, 5, 2, 0}));
  // The closing move and the move into the dead end are gone; the end transition stays.
  EXPECT_EQ(Pairs(), (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {2, 6}, {3, 4}}));
  EXPECT_FALSE(Cycles().aborted);
  ExpectValidOrder();

  ReportCapture list;
  ListRepeatingPositions(Cycles(), Positions());
  EXPECT_EQ(list.Output(), "\n Repeating moves/Looping games:\n#1 #1 #1 #1 /\n");
}

TEST(DetectCycles, RepetitionLeftWithoutAWayInIsBrokenToo) {
  // 3 <-> 4 and 4 -> 5 -> 3, entered only through 2 -> 5. Deleting 5 -> 3
  // leaves 3 and 4 leading into each other and nothing leading into them:
  // their chains must not be linked into a loop.
  MakeGraph({{}, {}, {}, {}, {1, 0, 0}, {}}, {{1, 2}, {2, 5}, {3, 4}, {4, 3}, {4, 5}, {5, 3}, {5, 6}});
  ReportCapture console;
  EXPECT_TRUE(console.Run(Detect));
  EXPECT_EQ(Occurrences(console.Output(), "restarting Analysis"), 2);
  EXPECT_EQ(Pairs(), (std::vector<std::pair<int, int>>{{1, 2}, {2, 5}, {4, 5}, {5, 6}}));
  ExpectValidOrder();
}

TEST(DetectCycles, TooManyVirtualEdgesAbort) {
  // Thirty positions and one transition: the lone positions need two
  // virtual edges each, more than the edge list has room for.
  MakeGraph(std::vector<Tally>(30), {{1, 2}});
  ReportCapture console;
  EXPECT_TRUE(console.Run(Detect));
  EXPECT_EQ(console.Output(), "\nTerminating error:\nRepeating games reached max : 014\n");
  EXPECT_TRUE(Cycles().aborted);
}

TEST(DetectCycles, TooManyVirtualEdgesAbortBeyondTheDefaultTable) {
  // 7000 moves in a line, then 50 lone positions: the ordering counts the
  // virtual edges on every core and tells at which one they stopped
  // fitting, as the walk that adds them does (7001 + 69 > 7070 - 2).
  std::vector<std::pair<int, int>> edges = LongLine();
  const int end = kLine + 1 + 50 + 1;
  edges.emplace_back(kLine + 1, end);
  EXPECT_EQ(DetectLarge(std::vector<Tally>(end), edges), "\nTerminating error:\nRepeating games reached max : 069\n");
  EXPECT_TRUE(Cycles().aborted);
}

TEST(DetectCycles, LargeWorkAreasWarnAndGoOn) {
  const int count = 5900;
  std::vector<std::pair<int, int>> chain;
  for (int k = 1; k < count; ++k) chain.emplace_back(k, k + 1);
  MakeGraph(std::vector<Tally>(count), chain);
  ReportCapture console;
  EXPECT_TRUE(console.Run(Detect));
  EXPECT_EQ(console.Output(), "\nWarning(AU_Most_Mem_Alloc,BASize,BCSize,DRSize,DCSize);\n");
  ExpectValidOrder();
}

TEST(DetectCycles, GivesUpAfterTheLastAttempt) {
  // A repetition of 600 positions: the search queue fills before the way
  // back is found, so no attempt can break it.
  const int loop = 600;
  std::vector<std::pair<int, int>> edges{{1, 2}};
  for (int k = 2; k <= loop; ++k) edges.emplace_back(k, k + 1);
  edges.emplace_back(loop + 1, 2);
  edges.emplace_back(loop + 1, loop + 2);
  std::vector<Tally> tallies(loop + 2);
  tallies[loop].white = 1;
  MakeGraph(tallies, edges);
  ReportCapture console(std::string(kMaxAttempts, '\n'));
  EXPECT_TRUE(console.Run(Detect));
  const std::string out = console.Output();
  EXPECT_EQ(Occurrences(out, " One or more games with repeated moves--restarting Analysis\n"), kMaxAttempts);
  EXPECT_EQ(Occurrences(out, " Press enter to try again..."), kMaxAttempts - 2);
  EXPECT_EQ(Occurrences(out, " Alternative: close window, restart & run loop detection, eg., '24,5 L'\n"),
            kMaxAttempts - 2);
  EXPECT_FALSE(Cycles().aborted);
  EXPECT_EQ(Counts().transitions, static_cast<int16_t>(edges.size()));
  // What the rest of the analysis then reads stays within the tables.
  for (int16_t t = 1; t <= Counts().transitions; ++t) {
    const Transition& tr = Transitions().records[t];
    EXPECT_TRUE(tr.fromOrder >= 0 && tr.fromOrder <= loop + 2 && tr.toOrder >= 0 && tr.toOrder <= loop + 2);
  }
  BackSolve(Positions(), Transitions(), Counts().transitions, 1, Ratings());
  EXPECT_EQ(Ratings().entries.size(), static_cast<std::size_t>(loop + 3));
}

TEST(DetectCycles, LargeModeBreaksWhatTheBoundedSearchCannotWithoutWaiting) {
  // The 600-position repetition of the test above, and beside it a short
  // one (602 <-> 603) that the bounded search finds: large mode searches
  // two stuck attempts as the default mode does, then breaks every
  // repetition left at once and restarts without asking for Enter.
  const int loop = 600;
  std::vector<std::pair<int, int>> edges{{1, 2}, {1, loop + 2}};
  for (int k = 2; k <= loop; ++k) edges.emplace_back(k, k + 1);
  edges.insert(edges.end(), {{loop + 1, 2}, {loop + 1, loop + 4}, {loop + 2, loop + 3}, {loop + 3, loop + 2},
                             {loop + 3, loop + 4}});
  std::vector<Tally> tallies(loop + 4);
  tallies[loop].white = 1;
  tallies[loop + 2].black = 1;
  MakeGraph(tallies, edges);
  Positions().limits = kLargeLimits;
  ReportCapture console;
  EXPECT_TRUE(console.Run(Detect));
  const std::string out = console.Output();
  EXPECT_EQ(Occurrences(out, " One or more games with repeated moves--restarting Analysis\n"), 3);
  EXPECT_EQ(Occurrences(out, "Press enter"), 0);
  EXPECT_EQ(Occurrences(out, "Alternative"), 0);
  const std::vector<std::pair<int, int>> left = Pairs();
  EXPECT_EQ(std::count(left.begin(), left.end(), std::pair{loop + 1, 2}), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), std::pair{loop + 2, loop + 3}) +
                std::count(left.begin(), left.end(), std::pair{loop + 3, loop + 2}),
            1);
  ExpectValidOrder();
  // Every entry is kept; the last repetition listed is the long one, in
  // the order of its moves.
  const std::vector<int32_t>& list = Cycles().list;
  ASSERT_EQ(list.size(), static_cast<std::size_t>(Cycles().count));
  ASSERT_GE(list.size(), static_cast<std::size_t>(loop + 1));
  for (int k = 0; k < loop; ++k) EXPECT_EQ(list[list.size() - loop - 1 + k], k + 2);
  EXPECT_EQ(list.back(), 0);
}

TEST(DetectCycles, LargeModeBeyondTheDefaultTableBreaksEveryRepetitionAtOnce) {
  // 7000 moves in a line and one back to position 3: more transitions than
  // the default table holds, so the first stuck attempt breaks the loop.
  const int line = kLine;
  std::vector<std::pair<int, int>> edges = LongLine();
  edges.insert(edges.end(), {{line + 1, 3}, {line + 1, line + 2}});
  EXPECT_EQ(DetectLarge(std::vector<Tally>(line + 2), edges),
            "\a\n One or more games with repeated moves--restarting Analysis\n");
  EXPECT_EQ(Counts().transitions, line + 1);
  EXPECT_EQ(Transitions().records[Counts().transitions].from, line + 1);
  EXPECT_EQ(Transitions().records[Counts().transitions].to, line + 2);
  ExpectValidOrder();
  EXPECT_EQ(Cycles().count, line - 1 + 1);  // positions 3..7001, then 0
}

TEST(DetectCycles, LargeModeFindsARepetitionReachedDownThePositionNumbers) {
  // A line of 7000 moves, more than the default table holds, and off
  // position 5 two ways that go down the position numbers: one into the
  // repetition 7008 -> 7007 -> 7006 -> 7009 -> 7008, which is reached no
  // other way, and one that only leads to the end. Only the walk from 5
  // through 7005, 7004 and 7003 finds the repetition; it is broken in
  // one go, where it closes.
  const int line = 7000;
  const int end = 7012;
  std::vector<std::pair<int, int>> edges;
  for (int k = 1; k < line; ++k) edges.emplace_back(k, k + 1);
  edges.insert(edges.end(), {{line, end},   {5, 7005},    {7005, 7004}, {7004, 7003}, {7003, 7008},
                             {7008, 7007},  {7007, 7006}, {7006, 7009}, {7009, 7008}, {7009, end},
                             {5, 7011},     {7011, 7010}, {7010, 7002}, {7002, 7001}, {7001, end}});
  MakeGraph(std::vector<Tally>(end), edges);
  Positions().limits = kLargeLimits;
  ReportCapture console;
  EXPECT_TRUE(console.Run(Detect));
  EXPECT_EQ(console.Output(), "\a\n One or more games with repeated moves--restarting Analysis\n");
  ASSERT_EQ(Cycles().count, 5);
  EXPECT_EQ(std::vector<int32_t>(Cycles().list.begin(), Cycles().list.begin() + 5),
            (std::vector<int32_t>{7008, 7007, 7006, 7009, 0}));
  std::vector<std::pair<int, int>> left = edges;
  std::erase(left, std::pair{7009, 7008});
  std::sort(left.begin(), left.end());
  EXPECT_EQ(Pairs(), left);
  ExpectValidOrder();
}

// What cycle handling and back-solving leave of a graph, on the number of
// threads given.
auto AnalyseOn(const char* threads, const std::vector<Tally>& tallies, const std::vector<std::pair<int, int>>& edges) {
  setenv("QUARNEL_THREADS", threads, 1);
  MakeGraph(tallies, edges);
  Positions().limits = kLargeLimits;
  ReportCapture console;
  console.Run(Detect);
  std::vector<int32_t> orders;
  for (const PositionIndexEntry& e : Positions().index) orders.push_back(e.order);
  BackSolve(Positions(), Transitions(), Counts().transitions, 2, Ratings());
  unsetenv("QUARNEL_THREADS");
  std::vector<int32_t> depths;
  for (const PositionIndexEntry& e : Positions().index) depths.push_back(e.order);
  std::vector<std::tuple<int64_t, int64_t, int64_t, double>> results;
  for (std::size_t k = 1; k < Positions().index.size(); ++k) {
    const PathTally& r = Ratings().paths[k];
    results.emplace_back(r.whiteWins, r.draws, r.blackWins, Ratings().entries[k].rating);
  }
  return std::make_tuple(console.Output(), std::vector<int32_t>(Cycles().list.begin(), Cycles().list.begin() + Cycles().count),
                         Pairs(), orders, depths, results);
}

TEST(DetectCycles, LargeModeGivesTheSameOnAnyNumberOfThreads) {
  // Lines of moves that branch off earlier ones, big enough for the passes
  // to be cut into pieces: moves between lines either way make
  // transpositions, positions passed by before anything led to them, and
  // repetitions.
  const int positions = 300000;
  const int end = positions;
  uint64_t seed = 12345;
  const auto next = [&seed](int below) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((seed >> 33) % static_cast<uint64_t>(below));
  };
  std::set<std::pair<int, int>> moves;
  std::vector<Tally> tallies(positions);
  for (int k = 2; k < end; ++k) {
    const bool branches = next(12) == 0;
    moves.insert({branches ? 1 + next(k - 1) : k - 1, k});
    if (next(25) == 0) moves.insert({k, 2 + next(end - 2)});
    if (branches || next(30) == 0) {
      moves.insert({k - 1, end});
      tallies[k - 2] = Tally{static_cast<int16_t>(next(3)), static_cast<int16_t>(next(3)), static_cast<int16_t>(next(3))};
    }
  }
  moves.erase({end, end});
  const std::vector<std::pair<int, int>> edges(moves.begin(), moves.end());
  const auto one = AnalyseOn("1", tallies, edges);
  EXPECT_NE(std::get<0>(one).find("restarting Analysis"), std::string::npos);
  EXPECT_FALSE(std::get<1>(one).empty());
  for (const char* threads : {"3", "8"}) EXPECT_TRUE(AnalyseOn(threads, tallies, edges) == one) << threads << " threads";
}

TEST(ListRepeatingPositions, FifteenAPieceAndAtMostFourHundred) {
  MakeGraph(std::vector<Tally>(3), {});
  for (int16_t k = 1; k <= 3; ++k) LocateRecord(Positions(), k).firstGame = static_cast<int16_t>(10 * k);
  CycleState& state = Cycles();
  state.count = 450;
  state.list.resize(kCycleListSize);
  for (int i = 0; i < kCycleListSize; ++i) state.list[i] = static_cast<int16_t>(i % 3 == 2 ? 0 : i % 3 + 1);
  ReportCapture console;
  ListRepeatingPositions(state, Positions());
  std::string expected = "\n Repeating moves/Looping games:\n";
  for (int i = 1; i <= kCycleListSize; ++i) {
    if (i % 15 == 0) expected += "\n";
    expected += i % 3 == 0 ? "/" : "#" + std::to_string(10 * ((i - 1) % 3 + 1)) + " ";
  }
  EXPECT_EQ(console.Output(), expected + "\n");
  EXPECT_EQ(state.count, kCycleListSize);
}

}  // namespace
