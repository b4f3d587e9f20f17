#include <algorithm>
#include <optional>

#include "position/standard_notation.h"
#include "run/run_state.h"
#include "run/console_window.h"
#include "run/tree_export.h"
#include "games/game_store.h"
#include "games/move_notation.h"
#include "games/move_text.h"
#include "run/candidate_table.h"
#include "tree/game_arrivals.h"
#include "tree/game_statistics.h"
#include "tree/position_table.h"

namespace {

// A mean with one decimal, or an empty cell where no game gives one.
std::string MeanText(std::optional<double> mean) { return mean ? FormatReal(*mean, 0, 1) : std::string(); }

// The games of the position that played the move, by game; none where no
// game played it at its first arrival there.
MoveGames GamesOfMove(const std::vector<MoveGames>& moves, int32_t destination) {
  auto found = std::find_if(moves.begin(), moves.end(), [&](const MoveGames& m) { return m.to == destination; });
  return found == moves.end() ? MoveGames{.to = destination} : *found;
}

void WriteRow(std::FILE* out, const std::string& fen, const KeptMove& move, const MoveGames& games) {
  const Candidate& c = move.candidate;
  const MoveMeans means = MeansOf(games);
  const std::string cells[] = {fen,
                               move.san,
                               std::to_string(games.games),
                               std::to_string(games.whiteWins),
                               std::to_string(games.draws),
                               std::to_string(games.blackWins),
                               MeanText(means.elo),
                               MeanText(means.performance),
                               MeanText(means.year),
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

// Whether the model, at ply of a game, stands on position (a number).
bool StandsOn(const PositionModel& model, int32_t ply, int32_t position) {
  const PositionRecord& record = LocateRecord(Positions(), position);
  // The starting position is entered under ply 1.
  const uint8_t side = ply == 0 || ply % 2 != 0 ? 1 : 0;
  return record.sideFlag == side && record.board == model.Packed();
}

// A game that played the move from position from to to at its first
// arrival there, replayed up to that arrival: the game's own castling and
// en passant rights, where the walk arrived with others. False when no
// game played the move so.
bool WhereAGamePlayed(PositionModel& model, int32_t from, int32_t to, KeptPosition& at) {
  const std::vector<GameArrival> arrivals = ArrivalsAt(Arrivals(), from);
  const auto played = std::find_if(arrivals.begin(), arrivals.end(), [to](const GameArrival& a) { return a.to == to; });
  if (played == arrivals.end()) return false;
  MoveCells cells;
  const int16_t plies = ExtractMoves(Settings().plies, GameWithText(played->game), cells);
  model.Reset(true);
  int32_t quiet = 0;
  for (int16_t ply = 0; ply <= plies; ++ply) {
    if (StandsOn(model, ply, from)) {
      at.state = model.SaveState();
      at.quiet = quiet;
      return true;
    }
    if (ply == plies) break;
    const PlayState before = model.SaveState();
    if (!ApplyMoveText(model, TextOf(cells.cells[ply])).played) return false;
    const MoveRecord move = model.WorkArea();
    const bool capture = before.board.cells[CellIndex(move.toFile, move.toRank)].kind != NoPiece;
    quiet = move.pieceKind == Pawn || capture ? 0 : quiet + 1;
  }
  return false;
}

}  // namespace

ExportCounts WriteTreeTsv(std::FILE* out) {
  std::fputs(
      "fen\tmove\tgames\twhite_wins\tdraws\tblack_wins\tavg_elo\tperformance\tavg_year\tboards\t"
      "paths_white_wins\tpaths_draws\tpaths_black_wins\trating\n",
      out);
  ExportCounts counts;
  PositionModel model;
  PositionModel elsewhereModel;
  int64_t leftOutBefore = 0;
  VisitKeptPositions(model, counts.leftOut, [&](const KeptPosition& p, std::vector<KeptMove>& moves) {
    const std::vector<MoveGames> games = MovesByGames(p.position);
    const std::string fen = FenText(p.state, p.quiet);
    for (const KeptMove& move : moves) WriteRow(out, fen, move, GamesOfMove(games, move.candidate.destination));
    counts.moves += static_cast<int64_t>(moves.size());
    const int64_t unplayable = counts.leftOut - leftOutBefore;
    if (unplayable > 0) {
      // A move the walk's rights do not allow here is written under the
      // position as a game that played it stood there, and followed.
      const std::size_t played = moves.size();
      Candidates list;
      GatherCandidates(p.node, list);
      for (int32_t v = 1; v <= list.count; ++v) {
        const int32_t to = list.entries[v].destination;
        const auto first = moves.begin();
        const auto last = first + static_cast<std::ptrdiff_t>(played);
        KeptPosition where = p;
        if (std::any_of(first, last, [to](const KeptMove& m) { return m.candidate.destination == to; }) ||
            !WhereAGamePlayed(elsewhereModel, p.position, to, where)) {
          continue;
        }
        int64_t elsewhere = 0;
        for (KeptMove& move : KeptMoves(elsewhereModel, p.node, where.state, where.quiet, elsewhere)) {
          if (move.candidate.destination != to) continue;
          WriteRow(out, FenText(where.state, where.quiet), move, GamesOfMove(games, to));
          ++counts.moves;
          --counts.leftOut;
          moves.push_back(std::move(move));
        }
      }
    }
    leftOutBefore = counts.leftOut;
  });
  return counts;
}
