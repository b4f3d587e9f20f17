#include "tree/bucket_sort.h"
#include "tree/transition_table.h"

namespace {

// Records [first, first + n) by (key, then second); the keys of deleted
// transitions (kDeleted) come after every other.
template <class Key, class Second>
void SortBy(Transition* first, std::size_t n, const Key& key, const Second& second) {
  int64_t lowest = 0, highest = -1;
  for (std::size_t i = 0; i < n; ++i) {
    const int32_t k = key(first[i]);
    if (k == kDeleted) continue;
    if (highest < lowest) lowest = highest = k;
    lowest = std::min<int64_t>(lowest, k);
    highest = std::max<int64_t>(highest, k);
  }
  const auto deletedMajor = static_cast<std::size_t>(highest - lowest + 1);
  const auto major = [&](const Transition& t) {
    const int32_t k = key(t);
    return k == kDeleted ? deletedMajor : static_cast<std::size_t>(k - lowest);
  };
  BucketSort(first, n, deletedMajor + 1, major,
             [&](const Transition& a, const Transition& b) { return second(a) < second(b); });
}

}  // namespace

// Live transitions differ in both numbers, so the order does not depend on
// the sort; only deleted ones tie, and they are dropped from the end.
void SortTransitions(TransitionTable& table, int32_t lo, int32_t hi) {
  if (lo >= hi) return;
  Transition* first = table.records.data() + lo;
  const auto n = static_cast<std::size_t>(hi - lo + 1);
  if (table.order == SortOrder::ByNumbers) {
    SortBy(first, n, [](const Transition& t) { return t.from; }, [](const Transition& t) { return t.to; });
  } else {
    SortBy(first, n, [](const Transition& t) { return t.fromOrder; }, [](const Transition& t) { return t.toOrder; });
  }
}
