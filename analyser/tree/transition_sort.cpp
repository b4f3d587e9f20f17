#include "tree/middle_pivot_sort.h"
#include "tree/transition_table.h"

static bool ByNumbers(const Transition& a, const Transition& b) {
  return a.from < b.from || (a.from == b.from && a.to < b.to);
}

static bool ByOrderNumbers(const Transition& a, const Transition& b) {
  return a.fromOrder < b.fromOrder || (a.fromOrder == b.fromOrder && a.toOrder < b.toOrder);
}

void SortTransitions(TransitionTable& table, int32_t lo, int32_t hi) {
  if (table.order == SortOrder::ByNumbers) {
    MiddlePivotSort(table.records.data(), lo, hi, ByNumbers);
  } else {
    MiddlePivotSort(table.records.data(), lo, hi, ByOrderNumbers);
  }
}
