/*
 * Folds one mapped tree into the run's tables in passes joined by a single array. The positions go
 * in first and give each of the tree's position numbers its merged number; the transitions and
 * arrivals are then rewritten through that array. The games are appended last, because the count
 * of games held before is what shifts the first game of each incoming position.
 */
#include "tree/tree_merge.h"

#include <vector>

#include "support/table_limits.h"
#include "tree/parallel_ranges.h"
#include "tree/tree_counts.h"

namespace {

// The position numbers of the tree's positions among the merged ones, at
// their own numbers; the end marker, entered again after all, has none.
std::vector<int32_t> MergePositions(const TreeParts& parts, int32_t gamesBefore) {
  PositionTable& positions = Positions();
  const TableLimits& limits = positions.limits;
  TreeCounts& counts = Counts();
  // The results come from the tree's own sums below, not from a game being replayed.
  counts.resultApplies = false;
  const auto endMarker = static_cast<int32_t>(parts.records.size());
  // With 3 records, positions 1 and 2 get merged numbers, while cell 0 and the end marker's cell 3
  // stay 0.
  std::vector<int32_t> numbers(static_cast<std::size_t>(endMarker) + 1, 0);
  const auto keyOf = [&](int32_t k) {
    const PositionRecord& r = parts.records[k - 1];
    return PositionKey{r.board, positions.hash(r.board, r.sideFlag), r.sideFlag};
  };
  // The lookups go to memory at random: the cells a few positions on are
  // asked for early.
  constexpr int32_t kAhead = 16;
  for (int32_t k = 1; k < endMarker; ++k) {
    if (k + kAhead < endMarker) PrefetchCell(positions, keyOf(k + kAhead));
    const PositionRecord& r = parts.records[k - 1];
    const PositionKey key = keyOf(k);
    // Tables without limits take every position.
    EnterKey(positions, key, r.firstGame + gamesBefore);
    PositionRecord& merged = LocateRecord(positions, counts.currentPosition);
    // EnterKey counted one occurrence, which the tree's own count replaces.
    const bool known = !positions.newPosition;
    // A position held 5 times that the tree saw 3 times stands at 6 after EnterKey, so 6 - 1 + 3 =
    // 8; a new one takes 0 + 3.
    merged.occurrences = SaturatedSum(limits, known ? merged.occurrences - 1 : 0, r.occurrences);
    merged.whiteWins = SaturatedSum(limits, known ? merged.whiteWins : 0, r.whiteWins);
    merged.draws = SaturatedSum(limits, known ? merged.draws : 0, r.draws);
    merged.blackWins = SaturatedSum(limits, known ? merged.blackWins : 0, r.blackWins);
    numbers[k] = counts.currentPosition;
  }
  positions.newPosition = false;
  return numbers;
}

void MergeTransitions(const TreeParts& parts, const std::vector<int32_t>& numbers) {
  TransitionTable& transitions = Transitions();
  PositionTable& positions = Positions();
  // The end transitions and their text come after every game's.
  const MoveText end = MakeMoveText("*END*");
  // Entering the texts ahead of the transitions, in cell order, keeps the tree's own order of
  // first appearance, which the kept and deleted transitions taken separately could upset.
  for (std::size_t c = 1; c < parts.texts.size(); ++c) {
    if (!(parts.texts[c] == end)) MoveTextCell(transitions, parts.texts[c]);
  }
  const auto endMarker = static_cast<int32_t>(parts.records.size());
  const auto enter = [&](const Transition& t) {
    // The end marker's number is 0, so an end transition let through would lead to position 0.
    if (t.to == endMarker) return;
    RecordTransition(transitions, positions, numbers[t.from], numbers[t.to], parts.texts[t.move]);
  };
  const auto enterAll = [&](std::span<const Transition> moves, std::size_t first) {
    constexpr std::size_t kAhead = 16;
    for (std::size_t t = first; t < moves.size(); ++t) {
      if (t + kAhead < moves.size() && moves[t + kAhead].to != endMarker) {
        PrefetchPair(transitions, numbers[moves[t + kAhead].from], numbers[moves[t + kAhead].to]);
      }
      enter(moves[t]);
    }
  };
  enterAll(parts.transitions, 1);
  enterAll(parts.deleted, 0);
}

void MergeArrivals(const TreeParts& parts, const std::vector<int32_t>& numbers) {
  GameArrivals& arrivals = Arrivals();
  const std::size_t before = arrivals.logged.size();
  // Grown before the ranges run, so that each writes only its own cells and nothing is reallocated
  // under them.
  arrivals.logged.resize(before + parts.logged.size());
  ForEachRange(0, static_cast<int64_t>(parts.logged.size()), [&](int64_t first, int64_t last) {
    for (int64_t k = first; k < last; ++k) {
      const LoggedArrival& a = parts.logged[k];
      arrivals.logged[before + k] = LoggedArrival{numbers[a.from], a.to == 0 ? 0 : numbers[a.to]};
    }
  });
  for (std::size_t g = 1; g < parts.gameStarts.size(); ++g) {
    // With 100 arrivals logged before, a game starting at 12 in the tree starts at 112 here.
    arrivals.gameStarts.push_back(static_cast<int64_t>(before) + parts.gameStarts[g]);
  }
}

}  // namespace

void MergeTree(const MappedTree& tree) {
  const TreeParts parts = PartsOf(tree);
  const std::vector<int32_t> numbers = MergePositions(parts, Games().count);
  MergeTransitions(parts, numbers);
  MergeArrivals(parts, numbers);
  // Only ever set, so a tree without unknown results does not clear what an earlier one found.
  if (parts.unknownResultsSeen) Counts().unknownResultsSeen = true;
  AppendGamesOf(tree, Games());
}
