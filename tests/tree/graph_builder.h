#pragma once
// Hand-made position graphs: positions 1..P with given tallies and
// transitions sorted by numbers, as the replay leaves them.
#include <utility>
#include <vector>

#include "tree/tree_counts.h"
#include "tree_fixture.h"

struct Tally {
  int16_t white = 0, draws = 0, black = 0;
};

inline void MakeGraph(const std::vector<Tally>& tallies, const std::vector<std::pair<int, int>>& edges) {
  StartFreshRun();
  const auto count = static_cast<int32_t>(tallies.size());
  Positions().index.assign(count + 1, PositionIndexEntry{});
  Positions().records.assign(count, PositionRecord{});
  for (int32_t k = 1; k <= count; ++k) {
    PositionRecord& r = Positions().records[k - 1];
    r.whiteWins = tallies[k - 1].white;
    r.draws = tallies[k - 1].draws;
    r.blackWins = tallies[k - 1].black;
    r.occurrences = 1;
  }
  Positions().endMarker = count;
  Counts().uniquePositions = count;
  int32_t n = 0;
  Transitions().records.resize(edges.size() + 1);
  for (auto [from, to] : edges) {
    Transitions().records[++n] = Transition{from, to, 0, 0, 1};
  }
  Counts().transitions = n;
  Transitions().order = SortOrder::ByNumbers;
  SortTransitions(Transitions(), 1, n);
}

inline std::vector<std::pair<int, int>> Pairs() {
  std::vector<std::pair<int, int>> pairs;
  for (int32_t t = 1; t <= Counts().transitions; ++t) {
    pairs.emplace_back(Transitions().records[t].from, Transitions().records[t].to);
  }
  return pairs;
}

// Every transition leads from a lower to a higher order number, the orders
// of the positions are 1..P once each and the starting position is first.
inline void ExpectValidOrder() {
  const auto& index = Positions().index;
  const int count = static_cast<int>(index.size()) - 1;
  std::vector<int> seen(count + 2, 0);
  for (int k = 1; k <= count; ++k) {
    ASSERT_GE(index[k].order, 1);
    ASSERT_LE(index[k].order, count);
    ++seen[index[k].order];
  }
  for (int o = 1; o <= count; ++o) EXPECT_EQ(seen[o], 1) << "order " << o;
  EXPECT_EQ(index[1].order, 1);
  for (int32_t t = 1; t <= Counts().transitions; ++t) {
    const Transition& tr = Transitions().records[t];
    EXPECT_EQ(tr.fromOrder, index[tr.from].order);
    EXPECT_EQ(tr.toOrder, index[tr.to].order);
    EXPECT_LT(tr.fromOrder, tr.toOrder) << tr.from << "->" << tr.to;
  }
}
