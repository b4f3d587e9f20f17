#include "run/explorer_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

MoveGames Games(int64_t games, int64_t white, int64_t draws, int64_t black) {
  MoveGames m;
  m.games = games;
  m.whiteWins = white;
  m.draws = draws;
  m.blackWins = black;
  return m;
}

MoveGames Rated(MoveGames m, int64_t eloGames, int64_t eloSum, int64_t ratedGames, int64_t opponentSum,
                int64_t score) {
  m.eloGames = eloGames;
  m.eloSum = eloSum;
  m.ratedGames = ratedGames;
  m.opponentEloSum = opponentSum;
  m.ratedScore = score;
  return m;
}

MoveGames Dated(MoveGames m, int64_t datedGames, int64_t yearSum) {
  m.datedGames = datedGames;
  m.yearSum = yearSum;
  return m;
}

TEST(ExplorerRow, ColumnsSharesAndMeans) {
  struct Case {
    std::string number;
    std::string move;
    MoveGames m;
    int64_t positionGames;
    std::string row;
  };
  const Case cases[] = {
      // No ratings: the Elo and performance columns stay blank, the year stands in its place.
      {"1", "e4", Dated(Games(185, 85, 18, 82), 185, 185 * 1851), 251,
       "   1       e4     185   73.7   45.9    9.7   44.3              1851"},
      // Means round half away from zero; the performance is the opponents'
      // mean and 400 for each win more than losses, over the rated games.
      {"2", "Nf3", Dated(Rated(Games(4, 2, 1, 1), 4, 4 * 2750 + 2, 2, 2 * 2700, 1), 3, 3 * 2016 + 2), 8,
       "   2      Nf3       4   50.0   50.0   25.0   25.0  2751  2900  2017"},
      // Every game lost: a performance below the opponents' by 400.
      {"3", "exd8=Q+", Rated(Games(2, 0, 0, 2), 2, 2 * 300, 2, 2 * 100, -2), 2,
       "   3  exd8=Q+       2  100.0    0.0    0.0  100.0   300  -300"},
      // The total: no number, and nothing after the shares where no game has a value.
      {"", "Total", Games(3, 1, 1, 1), 3, "        Total       3  100.0   33.3   33.3   33.3"},
      // Wide numbers widen the row and keep a blank before them.
      {"12345", "*END*", Dated(Games(123456789, 123456789, 0, 0), 1, 12345), 123456789,
       "12345    *END* 123456789  100.0  100.0    0.0    0.0             12345"},
      {"4", "O-O-O", Rated(Games(1, 1, 0, 0), 1, 123456, 1, 123456, 1), 3,
       "   4    O-O-O       1   33.3  100.0    0.0    0.0 123456 123856"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatExplorerRow(c.number, c.move, c.m, c.positionGames), c.row) << c.move;
  }
}

std::vector<ExplorerRow> RowsOf(const std::vector<std::string>& moves) {
  std::vector<ExplorerRow> rows;
  for (const std::string& move : moves) rows.push_back(ExplorerRow{static_cast<int32_t>(rows.size()) + 1, move, {}});
  return rows;
}

TEST(TypedMove, FoundInStandardNotation) {
  const std::vector<ExplorerRow> rows = RowsOf({"e4", "Nf3", "Bb5+", "exd5", "O-O", "O-O-O", "Qxf7#", "bxc4", "Bxc4"});
  const std::pair<std::string, int32_t> cases[] = {
      {"e4", 1},     {"E4", 1},       {"Nf3", 2},     {"Bb5", 3},   {"Bb5+", 3},   {"Bb5#", 3},
      {"exd5", 4},   {"Exd5", 4},     {"O-O", 5},     {"0-0", 5},   {"o-o", 5},    {"O-O-O", 6},
      {"0-0-0", 6},  {"Qxf7", 7},     {"Qxf7+", 7},   {"bxc4", 8},  {"Bxc4", 9},
      // Not the moves listed: a piece's letter is a capital, the rest is exact.
      {"nf3", 0},    {"Nf", 0},       {"e5", 0},      {"exd", 0},   {"EXD5", 0},   {"O-O-O-O", 0},
      {"", 0},       {"+", 0},
  };
  for (const auto& [typed, row] : cases) {
    EXPECT_EQ(FindTypedMove(typed, rows), row) << typed;
  }
  // "Bxc4" is the b-pawn's capture where no bishop can make it.
  EXPECT_EQ(FindTypedMove("Bxc4", RowsOf({"e4", "bxc4"})), 2);
}

}  // namespace
