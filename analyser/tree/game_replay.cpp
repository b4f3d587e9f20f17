#include "tree/game_replay.h"

#include <algorithm>

#include "games/move_notation.h"
#include "tree/game_arrivals.h"
#include "tree/tree_counts.h"

namespace {

// The game's positions and moves in the tables of the work, each step over
// every ply before the next, so that the plies' cells and records are
// fetched from memory together; the positions found are counted.
void LookUpKnown(ReplayWork& work, GameReplay& out) {
  PositionTable& positions = *work.positions;
  const TransitionTable& transitions = *work.transitions;
  const std::size_t n = out.keys.size();
  out.known.assign(n, KnownPly{});
  for (const PositionKey& key : out.keys) PrefetchCell(positions, key);
  for (const PositionKey& key : out.keys) PrefetchRecord(positions, key);
  for (std::size_t p = 0; p < n; ++p) {
    const int32_t number = KnownPosition(positions, out.keys[p]);
    out.known[p].position = number;
    out.known[p].shard = ShardOfHash(positions, out.keys[p].hash);
    if (number == 0) continue;
    const bool last = p == static_cast<std::size_t>(out.extracted);
    CountKnownPosition(positions, work.held, number, last ? static_cast<uint8_t>(out.result) : kNoResult);
  }
  for (std::size_t p = 1; p < n; ++p) {
    const int32_t from = out.known[p - 1].position;
    const int32_t to = out.known[p].position;
    if (from != 0 && to != 0) PrefetchPair(transitions, from, to);
  }
  for (std::size_t p = 1; p < n; ++p) {
    KnownPly& ply = out.known[p];
    const int32_t from = out.known[p - 1].position;
    ply.text = KnownTextCell(transitions, out.moves[p - 1]);
    ply.pair = from != 0 && ply.position != 0 && KnownPair(transitions, from, ply.position);
  }
}

}  // namespace

void ReplayGame(ReplayWork& work, const GameEntry& game, int16_t plies, GameReplay& out) {
  PositionModel& model = *work.model;
  model.Reset(true);
  out.keys.clear();
  out.moves.clear();
  out.known.clear();
  out.fault.clear();
  out.cause = LeftOutCause::BadMove;
  out.result = game.result;
  out.extracted = ExtractMoves(plies, game, work.cells);
  // Each vector grows once, to the game's length, not by doubling.
  out.keys.reserve(static_cast<std::size_t>(out.extracted) + 1);
  out.moves.reserve(static_cast<std::size_t>(out.extracted));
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
  if (work.positions != nullptr && out.extracted > 0) LookUpKnown(work, out);
}

void FinishLookUps(ReplayWork& work) {
  if (work.positions != nullptr) AddHeldCounts(*work.positions, work.held);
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
