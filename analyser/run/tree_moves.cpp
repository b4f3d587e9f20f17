#include <algorithm>
#include <deque>

#include "games/move_notation.h"
#include "position/standard_notation.h"
#include "run/line_text.h"
#include "run/run_state.h"
#include "run/tree_export.h"
#include "tree/tree_counts.h"

std::vector<KeptMove> KeptMoves(PositionModel& model, int32_t node, const PlayState& state, int32_t quiet,
                                int64_t& leftOut) {
  Candidates list;
  GatherCandidates(node, list);
  std::vector<KeptMove> kept;
  for (int32_t v = 1; v <= list.count; ++v) {
    const Candidate& c = list.entries[v];
    // A candidate without games leads to the end of its line, not to a move.
    if (GamesThrough(c) == 0 || c.occurrences < Settings().minimumGames) continue;
    model.RestoreState(state);
    if (!ApplyMoveText(model, c.moveText).played) {
      ++leftOut;  // the text was played from the same board with other rights
      continue;
    }
    // Read before the notation is made: finding the origin uses the work area.
    const MoveRecord played = model.WorkArea();
    const bool capture = state.board.cells[CellIndex(played.toFile, played.toRank)].kind != NoPiece;
    KeptMove move{c, StandardMoveText(model, state), model.SaveState(), 0};
    move.quietAfter = played.pieceKind == Pawn || capture ? 0 : quiet + 1;
    kept.push_back(std::move(move));
  }
  std::stable_sort(kept.begin(), kept.end(), [](const KeptMove& a, const KeptMove& b) {
    return a.candidate.occurrences > b.candidate.occurrences;
  });
  return kept;
}

void VisitKeptPositions(PositionModel& model, int64_t& leftOut,
                        const std::function<void(const KeptPosition&, std::vector<KeptMove>&)>& visit) {
  const int16_t lastPly = ExportPlies();
  // The queue holds positions, not lines, and each position is taken once.
  std::vector<bool> seen(static_cast<std::size_t>(Counts().uniquePositions) + 2, false);
  std::deque<KeptPosition> queue;
  model.Reset(true);
  queue.push_back(KeptPosition{1, 1, 1, model.SaveState(), 0, 0, ""});
  seen[1] = true;
  while (!queue.empty()) {
    const KeptPosition p = std::move(queue.front());
    queue.pop_front();
    std::vector<KeptMove> moves = KeptMoves(model, p.node, p.state, p.quiet, leftOut);
    visit(p, moves);
    if (p.ply >= lastPly) continue;
    for (const KeptMove& move : moves) {
      const auto next = static_cast<std::size_t>(move.candidate.toOrder);
      if (seen[next]) continue;
      seen[next] = true;
      queue.push_back(KeptPosition{move.candidate.toOrder, move.candidate.destination, static_cast<int16_t>(p.ply + 1),
                                   move.after, move.quietAfter, p.node, move.san});
    }
  }
}

std::string ResultOfMate(PositionModel& model, const PlayState& state) {
  const uint8_t side = state.plyCount % 2 == 0 ? White : Black;
  model.RestoreState(state);
  if (!model.InCheck(side, false)) return "*";
  // In check: mate when no move of the side to move can be played, each
  // tried as from and to squares (a pawn to the last rank as a queen).
  for (int from = 0; from < 64; ++from) {
    const BoardCell piece = state.board.cells[from];
    if (piece.kind == NoPiece || piece.colour != side) continue;
    for (int to = 0; to < 64; ++to) {
      std::string text{static_cast<char>('a' + from % 8), static_cast<char>('1' + from / 8),
                       static_cast<char>('a' + to % 8), static_cast<char>('1' + to / 8)};
      if (piece.kind == Pawn && (to / 8 == 0 || to / 8 == 7)) text += 'Q';
      model.RestoreState(state);
      if (ApplyMoveText(model, text).played) return "*";
    }
  }
  return side == White ? "0-1" : "1-0";
}

int16_t ExportPlies() { return std::min(Settings().plies, kMaxLinePlies); }
