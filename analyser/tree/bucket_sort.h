#pragma once
// Sorting the analysis tables by a pair of numbers: records are dealt into
// one bucket per value of the first, and each bucket is then sorted by the
// second, on every core. Linear in the records and the range of the first
// number; where that range dwarfs the records, an ordinary sort does it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "tree/parallel_ranges.h"

// Sorts records [first, first + n) by (major, then minorBefore, then their
// places before the sort), so that the result does not depend on how the
// threads dealt them. major(r) must lie in [0, majors); n below 2^32.
// Two stable passes without a shared counter: pieces of the records deal
// them into ranges of majors, each range as wide as a count of its own
// that stays in a core's cache; then each range is dealt by its majors on
// a thread of its own, and the records of each major sorted by the minor.
template <class Record, class Major, class MinorBefore>
void BucketSort(Record* first, std::size_t n, std::size_t majors, const Major& major, const MinorBefore& minorBefore) {
  static_assert(std::is_trivially_copyable_v<Record>);
  if (n < 2) return;
  if (majors > 4 * n) {
    std::stable_sort(first, first + n, [&](const Record& a, const Record& b) {
      const std::size_t ma = major(a), mb = major(b);
      return ma < mb || (ma == mb && minorBefore(a, b));
    });
    return;
  }
  constexpr std::size_t kRangeWidth = 8192;
  const std::size_t ranges = (majors + kRangeWidth - 1) / kRangeWidth;
  const auto rangeOf = [&](const Record& r) { return major(r) / kRangeWidth; };
  const Pieces pieces = PiecesOf(0, static_cast<int64_t>(n));
  const auto count = static_cast<std::size_t>(pieces.count);
  // How many records of each piece fall in each range, then where the
  // piece's records of the range go: after those of every range below,
  // and of the pieces before it in this one.
  std::vector<std::size_t> placeOf(count * ranges, 0);
  OnPiecesInTurn(pieces, [&](int64_t k, int64_t lo, int64_t hi) {
    std::size_t* own = placeOf.data() + static_cast<std::size_t>(k) * ranges;
    for (int64_t i = lo; i < hi; ++i) ++own[rangeOf(first[i])];
  });
  std::vector<std::size_t> rangeStart(ranges + 1, 0);
  std::size_t placed = 0;
  for (std::size_t r = 0; r < ranges; ++r) {
    rangeStart[r] = placed;
    for (std::size_t k = 0; k < count; ++k) placed += std::exchange(placeOf[k * ranges + r], placed);
  }
  rangeStart[ranges] = placed;
  MappedBlockAllocator<Record> allocator;
  Record* dealt = allocator.allocate(n);
  OnPiecesInTurn(pieces, [&](int64_t k, int64_t lo, int64_t hi) {
    std::size_t* own = placeOf.data() + static_cast<std::size_t>(k) * ranges;
    for (int64_t i = lo; i < hi; ++i) dealt[own[rangeOf(first[i])]++] = first[i];
  });
  // The first ranges hold the most records (the openings' moves, in the
  // tables of a run): the ranges are taken in turn. Each part counts the
  // records of each major of a range, then puts them in that order.
  std::vector<std::vector<uint32_t>> starts(static_cast<std::size_t>(pieces.threads));
  const auto sortRange = [&](int part, std::size_t r) {
    const std::size_t base = r * kRangeWidth;
    Record* const to = first + rangeStart[r];
    const Record* const from = dealt + rangeStart[r];
    const std::size_t size = rangeStart[r + 1] - rangeStart[r];
    if (size == 0) return;
    std::vector<uint32_t>& start = starts[static_cast<std::size_t>(part)];
    start.assign(kRangeWidth + 1, 0);
    for (std::size_t i = 0; i < size; ++i) ++start[major(from[i]) - base + 1];
    for (std::size_t m = 0; m < kRangeWidth; ++m) start[m + 1] += start[m];
    for (std::size_t i = 0; i < size; ++i) to[start[major(from[i]) - base]++] = from[i];
    // Each start is now the next one's: major m holds [start[m - 1], start[m]).
    for (std::size_t m = 0; m < kRangeWidth; ++m) {
      const uint32_t begin = m == 0 ? 0 : start[m - 1];
      if (start[m] - begin > 1) std::stable_sort(to + begin, to + start[m], minorBefore);
    }
  };
  if (pieces.threads == 1) {
    for (std::size_t r = 0; r < ranges; ++r) sortRange(0, r);
  } else {
    OnItemsInTurn(pieces.threads, ranges, sortRange);
  }
  allocator.deallocate(dealt, n);
}
