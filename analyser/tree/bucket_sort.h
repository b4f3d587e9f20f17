#pragma once
// Sorting the analysis tables by a pair of numbers: records are dealt into
// one bucket per value of the first, and each bucket is then sorted by the
// second, on every core. Linear in the records and the range of the first
// number; where that range dwarfs the records, an ordinary sort does it.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "tree/parallel_ranges.h"

// Sorts records [first, first + n) by (major, then minorBefore, then their
// places before the sort), so that the result does not depend on how the
// threads dealt them. major(r) must lie in [0, majors); n below 2^32.
template <class Record, class Major, class MinorBefore>
void BucketSort(Record* first, std::size_t n, std::size_t majors, const Major& major, const MinorBefore& minorBefore) {
  static_assert(std::is_trivially_copyable_v<Record>);
  const auto before = [&](const Record& a, const Record& b) {
    const std::size_t ma = major(a), mb = major(b);
    return ma < mb || (ma == mb && minorBefore(a, b));
  };
  if (n < 2) return;
  if (majors > 4 * n) {
    std::stable_sort(first, first + n, before);
    return;
  }
  const auto count = static_cast<int64_t>(n);
  // Tens of megabytes each for a large run: made on every core.
  ParallelTable<uint32_t> start = FilledTable<uint32_t>(majors + 1, 0);
  ForEachRange(0, count, [&](int64_t lo, int64_t hi) {
    for (int64_t i = lo; i < hi; ++i) std::atomic_ref<uint32_t>(start[major(first[i])]).fetch_add(1, std::memory_order_relaxed);
  });
  SumsBefore(start.data(), static_cast<int64_t>(majors) + 1);
  // The place of each record in the sorted order, dealt in any order and
  // then put right within each bucket.
  ParallelTable<uint32_t> next(majors);
  ForEachRange(0, static_cast<int64_t>(majors),
               [&](int64_t lo, int64_t hi) { std::copy(start.begin() + lo, start.begin() + hi, next.begin() + lo); });
  ParallelTable<uint32_t> from(n);
  ForEachRange(0, count, [&](int64_t lo, int64_t hi) {
    for (int64_t i = lo; i < hi; ++i) {
      const uint32_t place = std::atomic_ref<uint32_t>(next[major(first[i])]).fetch_add(1, std::memory_order_relaxed);
      from[place] = static_cast<uint32_t>(i);
    }
  });
  // The first majors hold the most records (the openings' moves, in the
  // tables of a run): blocks of them are taken in turn.
  ForEachBlock(0, static_cast<int64_t>(majors), false, [&](int64_t lo, int64_t hi) {
    for (int64_t m = lo; m < hi; ++m) {
      if (start[m + 1] - start[m] < 2) continue;
      std::sort(from.begin() + start[m], from.begin() + start[m + 1], [&](uint32_t a, uint32_t b) {
        if (minorBefore(first[a], first[b])) return true;
        return !minorBefore(first[b], first[a]) && a < b;
      });
    }
  });
  MappedBlockAllocator<Record> allocator;
  Record* copy = allocator.allocate(n);
  ForEachRange(0, count, [&](int64_t lo, int64_t hi) { std::uninitialized_copy(first + lo, first + hi, copy + lo); });
  ForEachRange(0, count, [&](int64_t lo, int64_t hi) {
    for (int64_t p = lo; p < hi; ++p) first[p] = copy[from[p]];
  });
  allocator.deallocate(copy, n);
}
