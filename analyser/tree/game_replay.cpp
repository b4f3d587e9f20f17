#include "tree/game_replay.h"

#include <algorithm>

#include "games/move_notation.h"
#include "support/mapped_blocks.h"
#include "tree/game_arrivals.h"
#include "tree/tree_counts.h"

namespace {

// The game's positions and moves in the tables of the work, each step over
// every ply before the next, so that the plies' cells and records are
// fetched from memory together; the positions found are counted.
void LookUpKnown(ReplayWork& work, GameReplay& out) {
  PositionTable& positions = *work.positions;
  const TransitionTable& transitions = *work.transitions;
  const std::span<ReplayPly> plies = out.Plies();
  for (const ReplayPly& ply : plies) PrefetchCell(positions, ply.key);
  for (const ReplayPly& ply : plies) PrefetchRecord(positions, ply.key);
  for (std::size_t p = 0; p < plies.size(); ++p) {
    ReplayPly& ply = plies[p];
    const int32_t number = KnownPosition(positions, ply.key);
    ply.known = KnownPly{number, 0, false, ShardOfHash(positions, ply.key.hash)};
    if (number == 0) continue;
    const bool last = p == static_cast<std::size_t>(out.extracted);
    CountKnownPosition(positions, work.held, number, last ? static_cast<uint8_t>(out.result) : kNoResult);
  }
  for (std::size_t p = 1; p < plies.size(); ++p) {
    const int32_t from = plies[p - 1].known.position;
    const int32_t to = plies[p].known.position;
    if (from != 0 && to != 0) PrefetchPair(transitions, from, to);
  }
  for (std::size_t p = 1; p < plies.size(); ++p) {
    KnownPly& known = plies[p].known;
    const int32_t from = plies[p - 1].known.position;
    known.text = KnownTextCell(transitions, plies[p].move);
    known.pair = from != 0 && known.position != 0 && KnownPair(transitions, from, known.position);
  }
}

}  // namespace

void ReplayGame(ReplayWork& work, const GameEntry& game, int16_t plies, GameReplay& out) {
  ReplayMoves(work, game.result, ExtractMoves(plies, game, work.cells), out);
}

void ReplayMoves(ReplayWork& work, GameResult result, int16_t extracted, GameReplay& out) {
  PositionModel& model = *work.model;
  model.Reset(true);
  out.played = 0;
  out.fault.clear();
  out.cause = LeftOutCause::BadMove;
  out.result = result;
  out.extracted = extracted;
  ReplayPly* ply = out.room.data();
  ply[0].key = KeyOf(model.Packed(), 1, work.hash);
  ply[0].move = MoveText{};
  for (int16_t p = 1; p <= out.extracted; ++p) {
    const MoveText& move = work.cells.cells[p - 1];
    if (!ApplyMoveText(model, TextOf(move)).played) {
      out.fault = "Bad move: " + std::string(TextOf(move));
      return;
    }
    ply[p].key = KeyOf(model.Packed(), p, work.hash);
    ply[p].move = move;
    out.played = p;
  }
}

void LookUpReplay(ReplayWork& work, GameReplay& out) {
  if (out.fault.empty() && out.extracted > 0) LookUpKnown(work, out);
}

GameReplay& OwnReplay::For(int16_t plies) {
  const auto needed = static_cast<std::size_t>(plies) + 1;
  if (room.size() < needed) room.resize(needed);
  replay.room = room;
  return replay;
}

ReplayRoom::~ReplayRoom() { Release(); }

void ReplayRoom::Reserve(std::size_t n) {
  if (n <= size_) return;
  Release();
  plies_ = MappedBlockAllocator<ReplayPly>().allocate(n);
  size_ = n;
  // The replays write it from every core at once, each a few games apart:
  // faulted in a share per thread first, its pages do not queue for the
  // same page tables.
  PopulatePages(plies_, n * sizeof(ReplayPly));
}

void ReplayRoom::Release() {
  if (plies_ != nullptr) MappedBlockAllocator<ReplayPly>().deallocate(plies_, size_);
  plies_ = nullptr;
  size_ = 0;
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
  const std::span<const ReplayPly> plies = replay.Plies();
  if (PositionFault fault = EnterKey(positions, plies[0].key, g); fault != PositionFault::None)
    return PositionFaultText(fault);
  state.previousPosition = state.currentPosition;
  // The positions the game reached, for its arrivals once it is entered whole.
  thread_local std::vector<int32_t> reached;
  reached.assign(1, state.currentPosition);
  const int played = replay.played;
  // The tables are far larger than the caches in a large run: the cells,
  // records and pairs of the plies ahead are asked for while this one is
  // entered.
  constexpr int kCellsAhead = 4;
  for (int p = 1; p <= std::min(played, kCellsAhead); ++p) PrefetchCell(positions, plies[p].key);
  int32_t aheadNumber = 0;
  for (int p = 1; p <= played; ++p) {
    if (p + kCellsAhead <= played) PrefetchCell(positions, plies[p + kCellsAhead].key);
    if (p + 1 <= played) {
      const int32_t next = PrefetchRecord(positions, plies[p + 1].key);
      if (next != 0 && aheadNumber != 0) PrefetchPair(transitions, aheadNumber, next);
      aheadNumber = next;
    }
    state.resultApplies = p == replay.extracted;
    if (state.resultApplies) state.gameResult = static_cast<uint8_t>(replay.result);
    if (PositionFault fault = EnterKey(positions, plies[p].key, g); fault != PositionFault::None)
      return PositionFaultText(fault);
    const TransitionFault fault = RecordTransition(transitions, positions, state.previousPosition,
                                                   state.currentPosition, plies[p].move);
    if (fault != TransitionFault::None) return TransitionFaultText(fault);
    state.previousPosition = state.currentPosition;
    reached.push_back(state.currentPosition);
  }
  if (replay.fault.empty()) LogArrivals(Arrivals(), reached);
  return replay.fault;
}
