#include <algorithm>

#include "games/move_notation.h"
#include "position/standard_notation.h"
#include "run/line_text.h"
#include "run/run_state.h"
#include "run/tree_export.h"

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

int16_t ExportPlies() { return std::min(Settings().plies, kMaxLinePlies); }
