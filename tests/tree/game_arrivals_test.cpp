#include "tree/game_arrivals.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Positions = std::vector<int32_t>;

// Each position's arrivals, asked of the log as it is and once it is
// grouped: both give the same.
std::vector<std::vector<GameArrival>> Grouped(GameArrivals& arrivals, int32_t positions) {
  std::vector<std::vector<GameArrival>> logged(static_cast<std::size_t>(positions) + 1);
  for (int32_t p = 1; p <= positions; ++p) logged[p] = ArrivalsAt(arrivals, p);
  GroupArrivals(arrivals, positions);
  std::vector<std::vector<GameArrival>> groups(static_cast<std::size_t>(positions) + 1);
  for (int32_t p = 1; p <= positions; ++p) groups[p] = ArrivalsAt(arrivals, p);
  EXPECT_EQ(groups, logged);
  return groups;
}

// Game 1 goes 1-2-3-2-4: it counts at 2 once, for the move to 3; game 2 has
// no moves; game 3 goes 1-2-5 and ends there.
const std::vector<Positions> kGames = {{1, 2, 3, 2, 4}, {}, {1, 2, 5}};

TEST(GameArrivals, EachGameOnceAtItsFirstArrival) {
  GameArrivals arrivals;
  for (const Positions& game : kGames) LogArrivals(arrivals, game);
  const auto groups = Grouped(arrivals, 5);
  EXPECT_EQ(groups[1], (std::vector<GameArrival>{{1, 2}, {3, 2}}));
  EXPECT_EQ(groups[2], (std::vector<GameArrival>{{1, 3}, {3, 5}}));
  EXPECT_EQ(groups[3], (std::vector<GameArrival>{{1, 2}}));
  EXPECT_EQ(groups[4], (std::vector<GameArrival>{{1, 0}}));
  EXPECT_EQ(groups[5], (std::vector<GameArrival>{{3, 0}}));
  EXPECT_TRUE(ArrivalsAt(arrivals, 6).empty());
}

TEST(GameArrivals, ABatchLogsAsTheGamesOneAfterTheOther) {
  GameArrivals oneByOne;
  GameArrivals batched;
  for (const Positions& game : kGames) LogArrivals(oneByOne, game);
  LogArrivals(batched, kGames[0]);
  // The other games as one batch: their positions one after the other.
  std::vector<int64_t> firstSlots{0};
  std::vector<int32_t> numbers;
  for (std::size_t g = 1; g < kGames.size(); ++g) {
    numbers.insert(numbers.end(), kGames[g].begin(), kGames[g].end());
    firstSlots.push_back(static_cast<int64_t>(numbers.size()));
  }
  LogBatchArrivals(batched, firstSlots, numbers);
  EXPECT_EQ(Grouped(batched, 5), Grouped(oneByOne, 5));
}

}  // namespace

namespace {

// A long game that goes round ten positions: each counts once, for its
// first move, whether the game is looked along or sorted.
TEST(GameArrivals, ALongGameCountsEachPositionOnce) {
  for (int plies : {30, 300}) {
    SCOPED_TRACE(plies);
    Positions game;
    for (int i = 0; i <= plies; ++i) game.push_back(1 + i % 10);
    GameArrivals arrivals;
    LogArrivals(arrivals, game);
    const auto groups = Grouped(arrivals, 10);
    for (int32_t p = 1; p <= 10; ++p) {
      EXPECT_EQ(groups[p], (std::vector<GameArrival>{{1, p % 10 + 1}})) << p;
    }
  }
}

}  // namespace
