#include "tree/batch_merge.h"

#include <algorithm>
#include <atomic>
#include <span>

#include "support/worker_threads.h"
#include "tree/parallel_ranges.h"
#include "tree/tree_counts.h"

namespace {

// The slots dealt to shard s by every dealer (of shards shards), in slot
// order, gathered into own.
template <class Slot>
std::span<const Slot> Gather(const std::vector<std::vector<Slot>>& dealt, std::size_t shards, std::vector<Slot>& own,
                             std::size_t s) {
  own.clear();
  for (std::size_t from = s; from < dealt.size(); from += shards) own.insert(own.end(), dealt[from].begin(), dealt[from].end());
  return own;
}

// Makes room for the slots that dealers deal to shards, and empties it;
// parts gather them.
template <class Slot>
void PrepareDealing(std::vector<std::vector<Slot>>& dealt, std::vector<std::vector<Slot>>& gathered, int dealers,
                    int parts, std::size_t shards) {
  dealt.resize(static_cast<std::size_t>(dealers) * shards);
  gathered.resize(static_cast<std::size_t>(parts));
  for (std::vector<Slot>& slots : dealt) slots.clear();
}

// Dealers of a batch's slots: a few for each part, taken in turn, so that a
// part slowed by what else runs on its core holds up the others by a small
// range, not by its share. Each deals a range of its own, in slot order.
int Dealers(int parts) { return parts * static_cast<int>(kPiecesPerThread); }

// The slots of the games, each range of games dealt by a dealer of its
// own: the slots whose positions the look-ups did not find go to the
// shards of their positions. Returns whether a slot the look-ups counted
// had an unknown result.
bool FillSlots(const PositionTable& positions, const std::vector<const GameReplay*>& replays,
               const std::vector<int32_t>& games, int parts, BatchMerge& work) {
  const int64_t gameCount = static_cast<int64_t>(replays.size());
  work.firstSlots.assign(static_cast<std::size_t>(gameCount) + 1, 0);
  for (int64_t k = 0; k < gameCount; ++k) {
    const GameReplay& replay = *replays[k];
    const int64_t size = replay.extracted == 0 ? 0 : int64_t{replay.played} + 1;
    work.firstSlots[k + 1] = work.firstSlots[k] + size;
  }
  // Every slot gets its number and its move (0 at a game's start) below,
  // and fresh marks are cleared where they are set; transition numbers are
  // read only where they are set.
  const std::size_t n = static_cast<std::size_t>(work.firstSlots.back());
  work.numbers.resize(n);
  work.moves.resize(n);
  work.transitionNumbers.resize(n);
  work.fresh.resize(n);
  work.known.resize(n);
  const int dealers = Dealers(parts);
  work.unknownTexts.resize(static_cast<std::size_t>(dealers));
  const std::size_t shards = positions.shards.size();
  PrepareDealing(work.positionsDealt, work.positionsGathered, dealers, parts, shards);
  std::atomic<bool> unknownCounted{false};
  OnItemsInTurn(parts, static_cast<std::size_t>(dealers), [&](int, std::size_t d) {
    const auto dealer = static_cast<int64_t>(d);
    bool unknownSeen = false;
    std::vector<MergeSlot>* dealt = &work.positionsDealt[d * shards];
    std::vector<std::pair<int64_t, const MoveText*>>& unknown = work.unknownTexts[d];
    unknown.clear();
    for (int64_t k = gameCount * dealer / dealers; k < gameCount * (dealer + 1) / dealers; ++k) {
      const GameReplay& replay = *replays[k];
      // Written on other cores: the next game's plies are asked for while
      // this one's are dealt.
      const ReplayPly* ahead = k + 1 < gameCount ? replays[k + 1]->room.data() : nullptr;
      const int64_t first = work.firstSlots[k];
      const int64_t size = work.firstSlots[k + 1] - first;
      for (int64_t p = 0; p < size; ++p) {
        if (ahead != nullptr) __builtin_prefetch(ahead + p);
        const int64_t i = first + p;
        const PositionKey& key = replay.room[p].key;
        const uint8_t result = p == replay.extracted ? static_cast<uint8_t>(replay.result) : kNoResult;
        const KnownPly& ply = replay.room[p].known;
        work.fresh[i] = 0;
        work.known[i] = (ply.position != 0 ? kKnownPosition : 0) | (ply.pair ? kKnownPair : 0);
        if (ply.position != 0) {
          work.numbers[i] = ply.position;
          if (result == static_cast<uint8_t>(GameResult::Unknown)) unknownSeen = true;
        } else {
          dealt[ply.shard].push_back(MergeSlot{&key, i, games[k], result});
        }
        if (p == 0) {
          work.moves[first] = 0;
          continue;
        }
        const MoveText& move = replay.room[p].move;
        work.moves[i] = ply.text;
        if (work.moves[i] == 0) unknown.emplace_back(i, &move);
      }
    }
    if (unknownSeen) unknownCounted = true;
  });
  return unknownCounted;
}

// Numbers the marked slots in slot order from count + 1 on, into numbers,
// pieces of the slots in turn; count ends at the last.
void NumberInOrder(const ParallelTable<uint8_t>& fresh, ParallelTable<int32_t>& numbers, int32_t& count) {
  const Pieces pieces = PiecesOf(0, static_cast<int64_t>(fresh.size()));
  std::vector<int32_t> before(static_cast<std::size_t>(pieces.count) + 1, 0);
  OnPiecesInTurn(pieces, [&](int64_t k, int64_t begin, int64_t end) {
    int32_t marked = 0;
    for (int64_t i = begin; i < end; ++i) marked += fresh[i];
    before[k + 1] = marked;
  });
  before[0] = count;
  for (int64_t k = 0; k < pieces.count; ++k) before[k + 1] += before[k];
  OnPiecesInTurn(pieces, [&](int64_t k, int64_t begin, int64_t end) {
    int32_t number = before[k];
    for (int64_t i = begin; i < end; ++i) {
      if (fresh[i] != 0) numbers[i] = ++number;
    }
  });
  count = before[pieces.count];
}

}  // namespace

void MergeBatch(PositionTable& positions, TransitionTable& transitions, const std::vector<const GameReplay*>& replays,
                const std::vector<int32_t>& games, int threads, BatchMerge& work) {
  const std::size_t shards = positions.shards.size();
  const int parts = std::max(1, std::min<int>(threads, static_cast<int>(shards)));
  const bool unknownCounted = FillSlots(positions, replays, games, parts, work);
  const int64_t n = work.firstSlots.back();
  const int dealers = Dealers(parts);
  // The records grow on threads of their own while the batch is looked up:
  // the transitions' as soon as the slots are known, since every slot may
  // bring one new transition at most, the positions' once they are numbered.
  const int64_t room = Counts().transitions + n;
  SideTask growingTransitions([&transitions, room] { MakeRoomForTransitions(transitions, room); });
  std::atomic<bool> unknown{unknownCounted};
  OnItemsInTurn(parts, shards, [&](int part, std::size_t s) {
    const auto own = Gather(work.positionsDealt, shards, work.positionsGathered[part], s);
    if (LookUpShardKeys(positions, own, s, work.numbers, work.fresh)) unknown = true;
  });
  if (unknown) Counts().unknownResultsSeen = true;
  NumberInOrder(work.fresh, work.numbers, Counts().uniquePositions);
  SideTask growingPositions([&] { MakeRoomForPositions(positions); });
  for (const auto& unknownTexts : work.unknownTexts) {
    for (const auto& [i, text] : unknownTexts) work.moves[i] = MoveTextCell(transitions, *text);
  }
  OnItemsInTurn(parts, shards, [&](int, std::size_t s) { SettleShardKeys(positions, work.numbers, s, work.batchesToCome); });
  ForEachRange(0, n, [&](int64_t first, int64_t last) { SettleHeldBackSlots(positions, work.numbers, first, last); });
  // Each range of slots deals the pairs of those with a move.
  PrepareDealing(work.pairsDealt, work.pairsGathered, dealers, parts, shards);
  OnItemsInTurn(parts, static_cast<std::size_t>(dealers), [&](int, std::size_t d) {
    const auto dealer = static_cast<int64_t>(d);
    std::vector<PairSlot>* dealt = &work.pairsDealt[d * shards];
    for (int64_t i = n * dealer / dealers; i < n * (dealer + 1) / dealers; ++i) {
      work.fresh[i] = 0;
      if (work.moves[i] == 0 || (work.known[i] & kKnownPair) != 0) continue;
      const uint64_t key = PairKey(work.numbers[i - 1], work.numbers[i]);
      dealt[PairShardOf(transitions, key)].push_back(PairSlot{i, key});
    }
  });
  OnItemsInTurn(parts, shards, [&](int part, std::size_t s) {
    const auto own = Gather(work.pairsDealt, shards, work.pairsGathered[part], s);
    LookUpShardPairs(transitions, work.numbers, work.moves, own, s, work.fresh, work.batchesToCome);
  });
  NumberInOrder(work.fresh, work.transitionNumbers, Counts().transitions);
  growingTransitions.Join();
  growingPositions.Join();
  OnItemsInTurn(parts, shards, [&](int, std::size_t s) {
    SettleShardPairs(transitions, work.transitionNumbers, s);
    StoreShardRecords(positions, work.numbers, s);
  });
}
