#include "tree/batch_merge.h"

#include <algorithm>
#include <thread>

#include "run/run_state.h"
#include "support/worker_threads.h"

namespace {

// The slots of the games, each range of games on a thread of its own.
void FillSlots(const PositionTable& positions, const std::vector<const GameReplay*>& replays,
               const std::vector<int32_t>& games, int parts, BatchMerge& work) {
  const int64_t gameCount = static_cast<int64_t>(replays.size());
  work.firstSlots.assign(static_cast<std::size_t>(gameCount) + 1, 0);
  for (int64_t k = 0; k < gameCount; ++k) {
    const GameReplay& replay = *replays[k];
    const int64_t size = replay.extracted == 0 ? 0 : static_cast<int64_t>(replay.moves.size()) + 1;
    work.firstSlots[k + 1] = work.firstSlots[k] + size;
  }
  const std::size_t n = static_cast<std::size_t>(work.firstSlots.back());
  work.slots.resize(n);
  work.shardOf.resize(n);
  OnParts(parts, [&](int part) {
    for (int64_t k = gameCount * part / parts; k < gameCount * (part + 1) / parts; ++k) {
      const GameReplay& replay = *replays[k];
      const int64_t first = work.firstSlots[k];
      const int64_t size = work.firstSlots[k + 1] - first;
      for (int64_t p = 0; p < size; ++p) {
        MergeSlot& slot = work.slots[first + p];
        slot.key = &replay.keys[p];
        slot.move = p == 0 ? nullptr : &replay.moves[p - 1];
        slot.game = games[k];
        slot.result = p == replay.extracted ? static_cast<uint8_t>(replay.result) : kNoResult;
        work.shardOf[first + p] = ShardOfHash(positions, slot.key->hash);
      }
    }
  });
  work.numbers.assign(n, 0);
  work.moves.assign(n, 0);
  work.transitionNumbers.assign(n, 0);
  work.fresh.assign(n, 0);
}

}  // namespace

void MergeBatch(PositionTable& positions, TransitionTable& transitions, const std::vector<const GameReplay*>& replays,
                const std::vector<int32_t>& games, int threads, BatchMerge& work) {
  const int parts = std::max(1, std::min<int>(threads, static_cast<int>(positions.shards.size())));
  FillSlots(positions, replays, games, parts, work);
  const int64_t n = static_cast<int64_t>(work.slots.size());
  auto range = [n, parts](int part) { return std::pair{n * part / parts, n * (part + 1) / parts}; };
  std::vector<uint8_t> unknown(parts, 0);
  // The records grow on threads of their own while the batch is looked up:
  // the transitions' as soon as the slots are known, since every slot may
  // bring one new transition at most, the positions' once they are numbered.
  std::thread growingTransitions([&] { MakeRoomForTransitions(transitions, State().transitions + n); });
  OnParts(parts, [&](int part) {
    unknown[part] = LookUpShardKeys(positions, work.slots, work.shardOf, work.numbers, work.fresh, part, parts);
    const auto [first, last] = range(part);
    LookUpMoveTexts(transitions, work.slots, work.moves, first, last);
  });
  if (std::find(unknown.begin(), unknown.end(), 1) != unknown.end()) State().unknownResultsSeen = true;
  NumberNewPositions(work.fresh, work.numbers);
  std::thread growingPositions([&] { MakeRoomForPositions(positions); });
  StoreNewMoveTexts(transitions, work.slots, work.moves);
  OnParts(parts, [&](int part) {
    const auto [first, last] = range(part);
    SettleShardKeys(positions, work.numbers, part, parts, first, last);
  });
  work.fresh.assign(static_cast<std::size_t>(n), 0);
  OnParts(parts, [&](int part) {
    LookUpShardPairs(transitions, work.slots, work.numbers, work.moves, work.fresh, part, parts);
  });
  growingTransitions.join();
  NumberNewTransitions(transitions, work.fresh, work.transitionNumbers);
  growingPositions.join();
  OnParts(parts, [&](int part) {
    SettleShardPairs(transitions, work.transitionNumbers, part, parts);
    StoreShardRecords(positions, work.numbers, part, parts);
  });
}
