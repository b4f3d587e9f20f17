#include "tree/game_replay.h"

#include <algorithm>

#include "games/move_notation.h"
#include "tree/game_arrivals.h"
#include "tree/tree_counts.h"

void ReplayGame(ReplayWork& work, const GameEntry& game, int16_t plies, GameReplay& out) {
  PositionModel& model = *work.model;
  model.Reset(true);
  out.keys.clear();
  out.moves.clear();
  out.fault.clear();
  out.cause = LeftOutCause::BadMove;
  out.result = game.result;
  out.extracted = ExtractMoves(plies, game, work.cells);
  out.keys.push_back(KeyOf(model.Packed(), 1, work.hash));
  for (int16_t p = 1; p <= out.extracted; ++p) {
    const MoveText& move = work.cells.cells[p - 1];
    if (!ApplyMoveText(model, TextOf(move)).played) {
      out.fault = "Bad move: " + std::string(TextOf(move));
      return;
    }
    out.keys.push_back(KeyOf(model.Packed(), p, work.hash));
    out.moves.push_back(move);
  }
}

std::string MergeGame(PositionTable& positions, TransitionTable& transitions, const GameReplay& replay,
                      int32_t g) {
  if (replay.extracted == 0) {
    if (replay.fault.empty()) LogArrivals(Arrivals(), {});
    return replay.fault;
  }
  TreeCounts& state = Counts();
  state.resultApplies = false;
  if (PositionFault fault = EnterKey(positions, replay.keys[0], g); fault != PositionFault::None)
    return PositionFaultText(fault);
  state.previousPosition = state.currentPosition;
  // The positions the game reached, for its arrivals once it is entered whole.
  thread_local std::vector<int32_t> reached;
  reached.assign(1, state.currentPosition);
  const int played = static_cast<int>(replay.moves.size());
  // The tables are far larger than the caches in a large run: the cells,
  // records and pairs of the plies ahead are asked for while this one is
  // entered.
  constexpr int kCellsAhead = 4;
  for (int p = 1; p <= std::min(played, kCellsAhead); ++p) PrefetchCell(positions, replay.keys[p]);
  int32_t aheadNumber = 0;
  for (int p = 1; p <= played; ++p) {
    if (p + kCellsAhead <= played) PrefetchCell(positions, replay.keys[p + kCellsAhead]);
    if (p + 1 <= played) {
      const int32_t next = PrefetchRecord(positions, replay.keys[p + 1]);
      if (next != 0 && aheadNumber != 0) PrefetchPair(transitions, aheadNumber, next);
      aheadNumber = next;
    }
    state.resultApplies = p == replay.extracted;
    if (state.resultApplies) state.gameResult = static_cast<uint8_t>(replay.result);
    if (PositionFault fault = EnterKey(positions, replay.keys[p], g); fault != PositionFault::None)
      return PositionFaultText(fault);
    const TransitionFault fault = RecordTransition(transitions, positions, state.previousPosition,
                                                   state.currentPosition, replay.moves[p - 1]);
    if (fault != TransitionFault::None) return TransitionFaultText(fault);
    state.previousPosition = state.currentPosition;
    reached.push_back(state.currentPosition);
  }
  if (replay.fault.empty()) LogArrivals(Arrivals(), reached);
  return replay.fault;
}
