#pragma once
// Tables that cannot fill up take the replayed games a batch at a time, on
// several threads. Each thread owns some shards of the hash indexes and
// walks the whole batch in file order, entering only the keys of its own
// shards and holding back the ones it has not seen before; a short pass on
// one thread then numbers the new ones in order of first appearance, as a
// merge of one game after the other numbers them. So the tables are the
// same on any number of threads.
#include <cstdint>
#include <vector>

#include "tree/game_replay.h"

// Work areas kept from one batch to the next.
struct BatchMerge {
  std::vector<MergeSlot> slots;  // every position of the batch's games, in file order
  std::vector<uint8_t> shardOf;  // the shard of each slot's position
  std::vector<int64_t> firstSlots;  // of each game
  std::vector<int32_t> numbers;  // the position number of each slot
  std::vector<int32_t> moves;    // the move-text cell of each slot with a move
  std::vector<int32_t> transitionNumbers;
  std::vector<uint8_t> fresh;  // first slot of a new position, then of a new pair
};

// Enters the replays, none with a fault, under their game numbers as MergeGame
// would one after the other, on up to threads threads.
void MergeBatch(PositionTable& positions, TransitionTable& transitions, const std::vector<const GameReplay*>& replays,
                const std::vector<int32_t>& games, int threads, BatchMerge& work);
