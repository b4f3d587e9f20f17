#include <limits>

#include "tree/bucket_sort.h"
#include "tree/transition_table.h"

namespace {

// Records [first, first + n) by (key, then second); the keys of deleted
// transitions (kDeleted) come after every other.
template <class Key, class Second>
void SortBy(Transition* first, std::size_t n, const Key& key, const Second& second) {
  // The range of the keys, each piece of the records on a thread of its own.
  constexpr int64_t kAbove = std::numeric_limits<int64_t>::max(), kBelow = std::numeric_limits<int64_t>::min();
  int64_t lowest = kAbove, highest = kBelow;
  ForEachRange(0, static_cast<int64_t>(n), [&](int64_t lo, int64_t hi) {
    int64_t low = kAbove, high = kBelow;
    for (int64_t i = lo; i < hi; ++i) {
      const int32_t k = key(first[i]);
      if (k == kDeleted) continue;
      low = std::min<int64_t>(low, k);
      high = std::max<int64_t>(high, k);
    }
    LowerTo(lowest, low);
    RaiseTo(highest, high);
  });
  if (lowest == kAbove) {
    lowest = 0;
    highest = -1;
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
