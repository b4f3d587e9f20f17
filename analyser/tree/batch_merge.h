#pragma once
// Tables that cannot fill up take the replayed games a batch at a time, on
// several threads. The replays found and counted what the tables held
// already; the other slots of the batch are dealt out to the shards of the
// hash indexes, each kept in file order; a thread takes one shard at a
// time and holds its new positions and pairs back, each once; a short pass
// then numbers them in order of first appearance, as a merge of one game
// after the other numbers them. So the tables are the same on any number
// of threads.
#include <cstdint>
#include <utility>
#include <vector>

#include "tree/game_replay.h"
#include "tree/parallel_ranges.h"

// Work areas kept from one batch to the next.
struct BatchMerge {
  // The slots are every position of the batch's games, in file order.
  std::vector<int64_t> firstSlots;  // of each game
  // Dealer d's slots of shard s at [d * shards + s], by position and by pair.
  std::vector<std::vector<MergeSlot>> positionsDealt;
  std::vector<std::vector<PairSlot>> pairsDealt;
  // One shard's slots, for each part.
  std::vector<std::vector<MergeSlot>> positionsGathered;
  std::vector<std::vector<PairSlot>> pairsGathered;
  // Of each dealer, the slots whose move text is not stored yet, and the text.
  std::vector<std::vector<std::pair<int64_t, const MoveText*>>> unknownTexts;
  // Written slot by slot on every core before they are read, so that a
  // batch larger than those before costs no entries made on one thread.
  ParallelTable<int32_t> numbers;  // the position number of each slot
  ParallelTable<int32_t> moves;    // the move-text cell of each slot with a move
  // Of each slot: whether the look-up found (and counted) its position
  // (kKnownPosition) and the move into it (kKnownPair) in the tables.
  ParallelTable<uint8_t> known;
  ParallelTable<int32_t> transitionNumbers;
  ParallelTable<uint8_t> fresh;  // first slot of a new position, then of a new pair
  // How many batches of this size the caller has still to merge after this
  // one: the indexes that grow make room for them at once.
  double batchesToCome = 0;
};

constexpr uint8_t kKnownPosition = 1;
constexpr uint8_t kKnownPair = 2;

// Enters the replays, none with a fault and each looked up in these tables
// (LookUpReplay), under their game numbers as MergeGame would one
// after the other, on up to threads threads.
void MergeBatch(PositionTable& positions, TransitionTable& transitions, const std::vector<const GameReplay*>& replays,
                const std::vector<int32_t>& games, int threads, BatchMerge& work);
