#include <deque>

#include "position/standard_notation.h"
#include "run/run_state.h"
#include "run/tree_export.h"

namespace {

// A position waiting for its moves to be written.
struct Waiting {
  int32_t node;  // order number
  int16_t ply;   // of the moves from it
  PlayState state;
  int32_t quiet;
};

void WriteRow(std::FILE* out, const std::string& fen, const KeptMove& move) {
  const Candidate& c = move.candidate;
  std::string row = fen + '\t' + move.san + '\t' + CountText(c.occurrences, 0) + '\t' + CountText(c.whiteWins, 0) +
                    '\t' + CountText(c.draws, 0) + '\t' + CountText(c.blackWins, 0) + '\t' + RatingText(c.rating, 0) + '\n';
  std::fputs(row.c_str(), out);
}

}  // namespace

ExportCounts WriteTreeTsv(std::FILE* out) {
  std::fputs("fen\tmove\tgames\twhite_wins\tdraws\tblack_wins\trating\n", out);
  ExportCounts counts;
  PositionModel model;
  const int16_t lastPly = ExportPlies();
  // Breadth first, so that a position is first met at the fewest plies; the
  // queue holds positions, not lines, and each position is taken once.
  std::vector<bool> seen(static_cast<std::size_t>(State().uniquePositions) + 2, false);
  std::deque<Waiting> queue;
  queue.push_back(Waiting{1, 1, model.SaveState(), 0});
  seen[1] = true;
  while (!queue.empty()) {
    const Waiting w = std::move(queue.front());
    queue.pop_front();
    const std::string fen = FenText(w.state, w.quiet);
    for (const KeptMove& move : KeptMoves(model, w.node, w.state, w.quiet, counts.leftOut)) {
      WriteRow(out, fen, move);
      ++counts.moves;
      const auto next = static_cast<std::size_t>(move.candidate.toOrder);
      if (w.ply < lastPly && !seen[next]) {
        seen[next] = true;
        queue.push_back(Waiting{move.candidate.toOrder, static_cast<int16_t>(w.ply + 1), move.after, move.quietAfter});
      }
    }
  }
  return counts;
}
