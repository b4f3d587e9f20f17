#include <algorithm>

#include "tree/transition_table.h"

static bool ByNumbers(const Transition& a, const Transition& b) {
  return a.from < b.from || (a.from == b.from && a.to < b.to);
}

static bool ByOrderNumbers(const Transition& a, const Transition& b) {
  return a.fromOrder < b.fromOrder || (a.fromOrder == b.fromOrder && a.toOrder < b.toOrder);
}

// Live transitions differ in both keys, so the order does not depend on
// the sort; only deleted ones tie, and they are dropped from the end.
void SortTransitions(TransitionTable& table, int32_t lo, int32_t hi) {
  if (lo >= hi) return;
  auto first = table.records.begin() + lo;
  auto last = table.records.begin() + hi + 1;
  if (table.order == SortOrder::ByNumbers) {
    std::sort(first, last, ByNumbers);
  } else {
    std::sort(first, last, ByOrderNumbers);
  }
}
