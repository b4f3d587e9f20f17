#pragma once
// Games and results by move, as explorers show them: the games that reached
// a position (each once, at its first arrival) grouped by the move they
// played there, with their results, the rating of the player who made the
// move, that player's performance and the year, from the games' tags.
#include <cstdint>
#include <optional>
#include <vector>

struct MoveGames {
  int32_t to = 0;  // the position the move reached; 0: the games that ended here
  int64_t games = 0;
  int64_t whiteWins = 0;
  int64_t draws = 0;  // a result not known counts as a draw
  int64_t blackWins = 0;
  // The rating of the player who made the move, over the games with it.
  int64_t eloGames = 0;
  int64_t eloSum = 0;
  // Over the games with both ratings: the opponents' and the mover's wins
  // less losses.
  int64_t ratedGames = 0;
  int64_t opponentEloSum = 0;
  int64_t ratedScore = 0;
  int64_t datedGames = 0;
  int64_t yearSum = 0;
};

// The games of position (a number) by the move they played, most games
// first (among equals, the move a game played first comes first), the
// games that ended there last; none for a position no game reached.
std::vector<MoveGames> MovesByGames(int32_t position);
// All of them together: the position's games.
MoveGames TotalOf(const std::vector<MoveGames>& moves);

// The means of a move's games: the mover's rating, performance and the
// year, each empty where no game gives it.
struct MoveMeans {
  std::optional<double> elo;
  std::optional<double> performance;
  std::optional<double> year;
};
MoveMeans MeansOf(const MoveGames& move);
