#pragma once
// Passes over the analysis tables on every core: the range is cut into one
// piece a thread, and each piece writes only its own entries, so that the
// result is the same on any number of threads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "support/huge_pages.h"
#include "support/worker_threads.h"

// Below this many entries a pass is not worth a thread.
constexpr int64_t kEntriesPerThread = 1 << 16;

// Runs body(begin, end) over pieces of [first, last) that together cover it once.
template <class Body>
void ForEachRange(int64_t first, int64_t last, const Body& body) {
  const int64_t n = last - first;
  const int64_t threads = std::min<int64_t>(WorkerThreads(), n / kEntriesPerThread);
  if (threads <= 1) {
    if (n > 0) body(first, last);
    return;
  }
  OnParts(static_cast<int>(threads), [&](int k) { body(first + n * k / threads, first + n * (k + 1) / threads); });
}

// A table of plain entries for the passes above. Fresh memory costs most
// where it is first written, so a table is filled on every core, in huge
// pages where it is large; one made without a value is left for the first
// pass to fill.
template <class T>
class ParallelTable {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  explicit ParallelTable(std::size_t n) : entries_(HugePageAllocator<T>().allocate(n)), size_(n) {}
  ParallelTable(std::size_t n, T value) : ParallelTable(n) {
    ForEachRange(0, static_cast<int64_t>(n), [&](int64_t first, int64_t last) { std::fill(entries_ + first, entries_ + last, value); });
  }
  ParallelTable(ParallelTable&& other) noexcept
      : entries_(std::exchange(other.entries_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  ParallelTable(const ParallelTable&) = delete;
  ParallelTable& operator=(const ParallelTable&) = delete;
  ~ParallelTable() { HugePageAllocator<T>().deallocate(entries_, size_); }

  T& operator[](std::size_t i) { return entries_[i]; }
  const T& operator[](std::size_t i) const { return entries_[i]; }
  T* data() { return entries_; }
  std::size_t size() const { return size_; }

 private:
  T* entries_;
  std::size_t size_;
};
