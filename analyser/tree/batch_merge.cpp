#include "tree/batch_merge.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "run/run_state.h"
#include "support/worker_threads.h"

namespace {

// The slots dealt to shard s, in slot order, gathered from the parts into
// the work area of part.
ShardSlots Gather(BatchMerge& work, int part, std::size_t s) {
  std::vector<ShardSlot>& own = work.gathered[part];
  own.clear();
  const std::size_t shards = work.dealt.size() / work.gathered.size();
  for (std::size_t from = 0; from < work.gathered.size(); ++from) {
    const std::vector<ShardSlot>& dealt = work.dealt[from * shards + s];
    own.insert(own.end(), dealt.begin(), dealt.end());
  }
  return {own.data(), own.data() + own.size()};
}

// Empties the slots dealt by part.
void ClearDealt(BatchMerge& work, int part) {
  const std::size_t shards = work.dealt.size() / work.gathered.size();
  for (std::size_t s = 0; s < shards; ++s) work.dealt[part * shards + s].clear();
}

// The slots of the games, each range of games on a thread of its own, with
// the cells of the move texts already stored; each part deals its slots to
// the shards of their positions.
void FillSlots(const PositionTable& positions, const TransitionTable& transitions,
               const std::vector<const GameReplay*>& replays, const std::vector<int32_t>& games, int parts,
               BatchMerge& work) {
  const int64_t gameCount = static_cast<int64_t>(replays.size());
  work.firstSlots.assign(static_cast<std::size_t>(gameCount) + 1, 0);
  for (int64_t k = 0; k < gameCount; ++k) {
    const GameReplay& replay = *replays[k];
    const int64_t size = replay.extracted == 0 ? 0 : static_cast<int64_t>(replay.moves.size()) + 1;
    work.firstSlots[k + 1] = work.firstSlots[k] + size;
  }
  const std::size_t n = static_cast<std::size_t>(work.firstSlots.back());
  work.slots.resize(n);
  work.moves.resize(n);
  work.unknownTexts.resize(static_cast<std::size_t>(parts));
  const std::size_t shards = positions.shards.size();
  work.dealt.resize(static_cast<std::size_t>(parts) * shards);
  work.gathered.resize(static_cast<std::size_t>(parts));
  OnParts(parts, [&](int part) {
    ClearDealt(work, part);
    const int64_t firstGame = gameCount * part / parts, lastGame = gameCount * (part + 1) / parts;
    for (int64_t k = firstGame; k < lastGame; ++k) {
      const GameReplay& replay = *replays[k];
      const int64_t first = work.firstSlots[k];
      const int64_t size = work.firstSlots[k + 1] - first;
      for (int64_t p = 0; p < size; ++p) {
        MergeSlot& slot = work.slots[first + p];
        slot.key = &replay.keys[p];
        slot.move = p == 0 ? nullptr : &replay.moves[p - 1];
        slot.game = games[k];
        slot.result = p == replay.extracted ? static_cast<uint8_t>(replay.result) : kNoResult;
        const uint64_t hash = slot.key->hash;
        work.dealt[part * shards + ShardOfHash(positions, hash)].push_back(ShardSlot{first + p, hash});
      }
    }
    work.unknownTexts[part].clear();
    LookUpMoveTexts(transitions, work.slots, work.moves, work.firstSlots[firstGame], work.firstSlots[lastGame],
                    work.unknownTexts[part]);
  });
  work.numbers.assign(n, 0);
  work.transitionNumbers.assign(n, 0);
  work.fresh.assign(n, 0);
}

// Runs body(part, s) for every shard s on parts threads, each taking the
// next shard left when it is done with one.
template <class Body>
void OnShards(int parts, std::size_t shards, const Body& body) {
  std::atomic<std::size_t> next{0};
  OnParts(parts, [&](int part) {
    for (std::size_t s = next.fetch_add(1); s < shards; s = next.fetch_add(1)) body(part, s);
  });
}

// Numbers the marked slots in slot order from count + 1 on, into numbers,
// each range of slots on a thread of its own; count ends at the last.
void NumberInOrder(const std::vector<uint8_t>& fresh, std::vector<int32_t>& numbers, int32_t& count, int parts) {
  const int64_t n = static_cast<int64_t>(fresh.size());
  std::vector<int32_t> before(static_cast<std::size_t>(parts) + 1, 0);
  OnParts(parts, [&](int part) {
    int32_t marked = 0;
    for (int64_t i = n * part / parts; i < n * (part + 1) / parts; ++i) marked += fresh[i];
    before[part + 1] = marked;
  });
  before[0] = count;
  for (int part = 0; part < parts; ++part) before[part + 1] += before[part];
  OnParts(parts, [&](int part) {
    int32_t number = before[part];
    for (int64_t i = n * part / parts; i < n * (part + 1) / parts; ++i) {
      if (fresh[i] != 0) numbers[i] = ++number;
    }
  });
  count = before[parts];
}

}  // namespace

void MergeBatch(PositionTable& positions, TransitionTable& transitions, const std::vector<const GameReplay*>& replays,
                const std::vector<int32_t>& games, int threads, BatchMerge& work) {
  const std::size_t shards = positions.shards.size();
  const int parts = std::max(1, std::min<int>(threads, static_cast<int>(shards)));
  FillSlots(positions, transitions, replays, games, parts, work);
  const int64_t n = static_cast<int64_t>(work.slots.size());
  auto range = [n, parts](int part) { return std::pair{n * part / parts, n * (part + 1) / parts}; };
  // The records grow on threads of their own while the batch is looked up:
  // the transitions' as soon as the slots are known, since every slot may
  // bring one new transition at most, the positions' once they are numbered.
  std::thread growingTransitions([&] { MakeRoomForTransitions(transitions, State().transitions + n); });
  std::atomic<bool> unknown{false};
  OnShards(parts, shards, [&](int part, std::size_t s) {
    if (LookUpShardKeys(positions, work.slots, Gather(work, part, s), s, work.numbers, work.fresh)) unknown = true;
  });
  if (unknown) State().unknownResultsSeen = true;
  NumberInOrder(work.fresh, work.numbers, State().uniquePositions, parts);
  std::thread growingPositions([&] { MakeRoomForPositions(positions); });
  for (const std::vector<int64_t>& slots : work.unknownTexts) {
    StoreNewMoveTexts(transitions, work.slots, slots, work.moves);
  }
  OnShards(parts, shards, [&](int, std::size_t s) { SettleShardKeys(positions, work.numbers, s); });
  OnParts(parts, [&](int part) {
    const auto [first, last] = range(part);
    SettleHeldBackSlots(positions, work.numbers, first, last);
  });
  // Each range of slots deals the pairs of those with a move.
  OnParts(parts, [&](int part) {
    ClearDealt(work, part);
    const auto [first, last] = range(part);
    for (int64_t i = first; i < last; ++i) {
      if (work.moves[i] == 0) continue;
      const uint64_t key = PairKey(work.numbers[i - 1], work.numbers[i]);
      work.dealt[part * shards + PairShardOf(transitions, key)].push_back(ShardSlot{i, key});
    }
  });
  work.fresh.assign(static_cast<std::size_t>(n), 0);
  OnShards(parts, shards, [&](int part, std::size_t s) {
    LookUpShardPairs(transitions, work.numbers, work.moves, Gather(work, part, s), s, work.fresh);
  });
  NumberInOrder(work.fresh, work.transitionNumbers, State().transitions, parts);
  growingTransitions.join();
  growingPositions.join();
  OnShards(parts, shards, [&](int, std::size_t s) {
    SettleShardPairs(transitions, work.transitionNumbers, s);
    StoreShardRecords(positions, work.numbers, s);
  });
}
