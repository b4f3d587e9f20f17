#pragma once
// Sorting the analysis tables by a pair of numbers: records are dealt into
// one bucket per value of the first, in one pass, and each bucket is then
// sorted by the second. Linear in the records and the range of the first
// number; where that range dwarfs the records, an ordinary sort does it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Sorts records [first, first + n) by (major, then minorBefore). major(r)
// must lie in [0, majors).
template <class Record, class Major, class MinorBefore>
void BucketSort(Record* first, std::size_t n, std::size_t majors, const Major& major, const MinorBefore& minorBefore) {
  const auto before = [&](const Record& a, const Record& b) {
    const std::size_t ma = major(a), mb = major(b);
    return ma < mb || (ma == mb && minorBefore(a, b));
  };
  if (n < 2) return;
  if (majors > 4 * n) {
    std::sort(first, first + n, before);
    return;
  }
  std::vector<std::size_t> start(majors + 1, 0);
  for (std::size_t i = 0; i < n; ++i) ++start[major(first[i]) + 1];
  for (std::size_t m = 0; m < majors; ++m) start[m + 1] += start[m];
  std::vector<Record> dealt(n);
  std::vector<std::size_t> next(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < n; ++i) dealt[next[major(first[i])]++] = first[i];
  for (std::size_t m = 0; m < majors; ++m) {
    if (start[m + 1] - start[m] > 1) std::sort(dealt.begin() + start[m], dealt.begin() + start[m + 1], minorBefore);
  }
  std::copy(dealt.begin(), dealt.end(), first);
}
