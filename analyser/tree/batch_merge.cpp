#include "tree/batch_merge.h"

#include <algorithm>
#include <thread>

#include "run/run_state.h"

namespace {

// Runs body(part) for parts 0..parts-1, each on a thread of its own.
template <class Body>
void OnParts(int parts, const Body& body) {
  std::vector<std::thread> threads;
  for (int k = 1; k < parts; ++k) threads.emplace_back([&body, k] { body(k); });
  body(0);
  for (std::thread& t : threads) t.join();
}

void FillSlots(const std::vector<const GameReplay*>& replays, const std::vector<int32_t>& games, BatchMerge& work) {
  work.slots.clear();
  for (std::size_t k = 0; k < replays.size(); ++k) {
    const GameReplay& replay = *replays[k];
    if (replay.extracted == 0) continue;
    const int played = static_cast<int>(replay.moves.size());
    for (int p = 0; p <= played; ++p) {
      MergeSlot& slot = work.slots.emplace_back();
      slot.key = &replay.keys[p];
      slot.move = p == 0 ? nullptr : &replay.moves[p - 1];
      slot.game = games[k];
      if (p == replay.extracted) slot.result = static_cast<uint8_t>(replay.result);
    }
  }
  const std::size_t n = work.slots.size();
  work.numbers.assign(n, 0);
  work.moves.assign(n, 0);
  work.transitionNumbers.assign(n, 0);
  work.fresh.assign(n, 0);
}

}  // namespace

void MergeBatch(PositionTable& positions, TransitionTable& transitions, const std::vector<const GameReplay*>& replays,
                const std::vector<int32_t>& games, int threads, BatchMerge& work) {
  FillSlots(replays, games, work);
  const int parts = std::max(1, std::min<int>(threads, static_cast<int>(positions.shards.size())));
  const int64_t n = static_cast<int64_t>(work.slots.size());
  auto range = [n, parts](int part) { return std::pair{n * part / parts, n * (part + 1) / parts}; };
  std::vector<uint8_t> unknown(parts, 0);
  OnParts(parts, [&](int part) {
    unknown[part] = LookUpShardKeys(positions, work.slots, work.numbers, work.fresh, part, parts);
    const auto [first, last] = range(part);
    LookUpMoveTexts(transitions, work.slots, work.moves, first, last);
  });
  if (std::find(unknown.begin(), unknown.end(), 1) != unknown.end()) State().unknownResultsSeen = true;
  NumberNewPositions(positions, work.fresh, work.numbers);
  StoreNewMoveTexts(transitions, work.slots, work.moves);
  OnParts(parts, [&](int part) {
    const auto [first, last] = range(part);
    SettleShardKeys(positions, work.numbers, part, parts, first, last);
  });
  work.fresh.assign(static_cast<std::size_t>(n), 0);
  OnParts(parts, [&](int part) {
    LookUpShardPairs(transitions, work.slots, work.numbers, work.moves, work.fresh, part, parts);
  });
  NumberNewTransitions(transitions, work.fresh, work.transitionNumbers);
  OnParts(parts, [&](int part) { SettleShardPairs(transitions, work.transitionNumbers, part, parts); });
}
