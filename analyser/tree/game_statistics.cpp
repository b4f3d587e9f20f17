/*
 * Turns the games that reached one position into figures per move: game counts, results, and sums
 * of ratings and years. MovesByGames tallies each arrival under the position its next move
 * reached. The sums stay whole numbers, so TotalOf can add moves together and MeansOf divides only
 * at the end. Each sum has its own count of games, since a rating or year may be absent from some
 * of them.
 */
#include "tree/game_statistics.h"

#include <algorithm>

#include "games/game_store.h"
#include "tree/game_arrivals.h"
#include "tree/position_table.h"

namespace {

// Whether White makes the next move at the position. The starting position
// is entered under ply 1, like the positions after White's first move.
bool WhiteToMove(int32_t position) { return position == 1 || LocateRecord(Positions(), position).sideFlag == 0; }

void Count(MoveGames& move, const GameEntry& game, bool whiteMoves) {
  ++move.games;
  switch (game.result) {
    case GameResult::WhiteWins: ++move.whiteWins; break;
    case GameResult::BlackWins: ++move.blackWins; break;
    case GameResult::Draw:
    case GameResult::Unknown: ++move.draws; break;
  }
  const int32_t mover = whiteMoves ? game.facts.whiteElo : game.facts.blackElo;
  const int32_t opponent = whiteMoves ? game.facts.blackElo : game.facts.whiteElo;
  if (mover > 0) {
    ++move.eloGames;
    move.eloSum += mover;
  }
  // A mover rated 2500 against an opponent without a rating counts in eloGames but not here, so
  // ratedGames never exceeds eloGames.
  if (mover > 0 && opponent > 0) {
    ++move.ratedGames;
    move.opponentEloSum += opponent;
    const GameResult won = whiteMoves ? GameResult::WhiteWins : GameResult::BlackWins;
    const GameResult lost = whiteMoves ? GameResult::BlackWins : GameResult::WhiteWins;
    move.ratedScore += game.result == won ? 1 : game.result == lost ? -1 : 0;
  }
  if (game.facts.year > 0) {
    ++move.datedGames;
    move.yearSum += game.facts.year;
  }
}

}  // namespace

std::vector<MoveGames> MovesByGames(int32_t position) {
  std::vector<MoveGames> moves;
  const std::vector<GameArrival> arrivals = ArrivalsAt(Arrivals(), position);
  if (arrivals.empty()) return moves;
  // The side to move is the same for all arrivals, so one look-up serves them; a position without
  // arrivals has returned before it.
  const bool whiteMoves = WhiteToMove(position);
  // A position's moves are few: found by a look along them.
  for (const GameArrival& arrival : arrivals) {
    auto move = std::find_if(moves.begin(), moves.end(), [&](const MoveGames& m) { return m.to == arrival.to; });
    if (move == moves.end()) move = moves.insert(moves.end(), MoveGames{.to = arrival.to});
    Count(*move, GameAt(arrival.game), whiteMoves);
  }
  // Moves were inserted in game order, so a stable sort keeps equal counts ordered by their first
  // game. The entry with to 0 goes last even when it has the most games.
  std::stable_sort(moves.begin(), moves.end(), [](const MoveGames& a, const MoveGames& b) {
    if ((a.to == 0) != (b.to == 0)) return b.to == 0;
    return a.games > b.games;
  });
  return moves;
}

MoveGames TotalOf(const std::vector<MoveGames>& moves) {
  MoveGames total;
  for (const MoveGames& m : moves) {
    total.games += m.games;
    total.whiteWins += m.whiteWins;
    total.draws += m.draws;
    total.blackWins += m.blackWins;
    total.eloGames += m.eloGames;
    total.eloSum += m.eloSum;
    total.ratedGames += m.ratedGames;
    total.opponentEloSum += m.opponentEloSum;
    total.ratedScore += m.ratedScore;
    total.datedGames += m.datedGames;
    total.yearSum += m.yearSum;
  }
  return total;
}

MoveMeans MeansOf(const MoveGames& move) {
  MoveMeans means;
  if (move.eloGames > 0) means.elo = static_cast<double>(move.eloSum) / static_cast<double>(move.eloGames);
  if (move.ratedGames > 0) {
    const auto games = static_cast<double>(move.ratedGames);
    // Opponents of 2400, 2500 and 2600 with two wins and a loss give 2500 + 400 * 1 / 3, about
    // 2633.
    means.performance = static_cast<double>(move.opponentEloSum) / games +
                        400.0 * static_cast<double>(move.ratedScore) / games;
  }
  if (move.datedGames > 0) means.year = static_cast<double>(move.yearSum) / static_cast<double>(move.datedGames);
  return means;
}
