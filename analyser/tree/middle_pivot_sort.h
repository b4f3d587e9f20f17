#pragma once
// The in-place quicksort of the analysis tables: middle record as pivot,
// records moved whole. before(a, b) is the strict order.
#include <utility>

template <class Record, class Before>
void MiddlePivotSort(Record* records, int lo, int hi, const Before& before) {
  if (lo >= hi) return;
  const Record pivot = records[(lo + hi) / 2];
  int i = lo;
  int j = hi;
  do {
    while (before(records[i], pivot)) ++i;
    while (before(pivot, records[j])) --j;
    if (i <= j) {
      std::swap(records[i], records[j]);
      ++i;
      --j;
    }
  } while (i < j);
  if (lo < j) MiddlePivotSort(records, lo, j, before);
  if (i < hi) MiddlePivotSort(records, i, hi, before);
}
