#include <algorithm>
#include <deque>

#include "position/standard_notation.h"
#include "run/run_state.h"
#include "run/console_window.h"
#include "run/tree_export.h"
#include "tree/game_statistics.h"

namespace {

// A position waiting for its moves to be written.
struct Waiting {
  int32_t node;      // order number
  int32_t position;  // position number
  int16_t ply;   // of the moves from it
  PlayState state;
  int32_t quiet;
};

// A mean with one decimal, or an empty cell where no game gives one.
std::string MeanText(bool known, double value) { return known ? FormatReal(value, 0, 1) : std::string(); }

// The games of the position that played the move, by game; none where no
// game played it at its first arrival there.
MoveGames GamesOfMove(const std::vector<MoveGames>& moves, int32_t destination) {
  auto found = std::find_if(moves.begin(), moves.end(), [&](const MoveGames& m) { return m.to == destination; });
  return found == moves.end() ? MoveGames{.to = destination} : *found;
}

void WriteRow(std::FILE* out, const std::string& fen, const KeptMove& move, const MoveGames& games) {
  const Candidate& c = move.candidate;
  double elo = 0.0;
  double performance = 0.0;
  double year = 0.0;
  const bool hasElo = MeanElo(games, elo);
  const bool hasPerformance = Performance(games, performance);
  const bool hasYear = MeanYear(games, year);
  const std::string cells[] = {fen,
                               move.san,
                               std::to_string(games.games),
                               std::to_string(games.whiteWins),
                               std::to_string(games.draws),
                               std::to_string(games.blackWins),
                               MeanText(hasElo, elo),
                               MeanText(hasPerformance, performance),
                               MeanText(hasYear, year),
                               CountText(c.occurrences, 0),
                               CountText(c.whiteWins, 0),
                               CountText(c.draws, 0),
                               CountText(c.blackWins, 0),
                               RatingText(c.rating, 0)};
  std::string row;
  for (const std::string& cell : cells) row += (row.empty() ? "" : "\t") + cell;
  row += '\n';
  std::fputs(row.c_str(), out);
}

}  // namespace

ExportCounts WriteTreeTsv(std::FILE* out) {
  std::fputs(
      "fen\tmove\tgames\twhite_wins\tdraws\tblack_wins\tavg_elo\tperformance\tavg_year\tboards\t"
      "paths_white_wins\tpaths_draws\tpaths_black_wins\trating\n",
      out);
  ExportCounts counts;
  PositionModel model;
  const int16_t lastPly = ExportPlies();
  // Breadth first, so that a position is first met at the fewest plies; the
  // queue holds positions, not lines, and each position is taken once.
  std::vector<bool> seen(static_cast<std::size_t>(State().uniquePositions) + 2, false);
  std::deque<Waiting> queue;
  queue.push_back(Waiting{1, 1, 1, model.SaveState(), 0});
  seen[1] = true;
  while (!queue.empty()) {
    const Waiting w = std::move(queue.front());
    queue.pop_front();
    const std::string fen = FenText(w.state, w.quiet);
    const std::vector<MoveGames> games = MovesByGames(w.position);
    for (const KeptMove& move : KeptMoves(model, w.node, w.state, w.quiet, counts.leftOut)) {
      WriteRow(out, fen, move, GamesOfMove(games, move.candidate.destination));
      ++counts.moves;
      const auto next = static_cast<std::size_t>(move.candidate.toOrder);
      if (w.ply < lastPly && !seen[next]) {
        seen[next] = true;
        queue.push_back(Waiting{move.candidate.toOrder, move.candidate.destination, static_cast<int16_t>(w.ply + 1),
                                move.after, move.quietAfter});
      }
    }
  }
  return counts;
}
