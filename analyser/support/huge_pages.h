#pragma once
// An allocator for tables that grow to hundreds of megabytes: a block of
// that size is mapped on its own in huge pages, so that filling it takes a
// page fault every two megabytes rather than every four kilobytes. The
// mapping reserves no memory: a table that reserves room for the largest
// run it expects costs only the pages it writes, however much it reserved.
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "support/memory_requests.h"
#include "support/worker_threads.h"

template <class T>
struct HugePageAllocator {
  using value_type = T;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePage) return static_cast<T*>(::operator new(bytes));
    // A huge page more than the block, whose parts before the first whole
    // huge page and after the block go back at once.
    const std::size_t rounded = Rounded(bytes);
    void* p = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
    if (p == MAP_FAILED) RefuseMemory(rounded);
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (at + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > at) munmap(p, aligned - at);
    munmap(reinterpret_cast<void*>(aligned + rounded), at + kHugePage - aligned);
    madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
    return reinterpret_cast<T*>(aligned);
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePage) {
      ::operator delete(p);
    } else {
      munmap(p, Rounded(bytes));
    }
  }
  template <class U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }

 private:
  static std::size_t Rounded(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
};

// Has the system give the pages of the block at p (bytes long) on every
// core, each a share of them, before one thread writes the block whole:
// fresh memory costs most where it is first written. Where the system
// cannot, the pages come as they are written.
inline void PopulatePages(void* p, std::size_t bytes) {
  constexpr std::size_t kPage = 4096;
  constexpr std::size_t kPagesPerThread = 512;
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (at + kPage - 1) / kPage * kPage;
  const std::uintptr_t last = (at + bytes) / kPage * kPage;
  if (last <= first) return;
  const std::size_t pages = (last - first) / kPage;
  const int parts = static_cast<int>(std::min<std::size_t>(WorkerThreads(), pages / kPagesPerThread + 1));
  OnParts(parts, [&](int k) {
    const std::uintptr_t from = first + pages * k / parts * kPage;
    const std::uintptr_t to = first + pages * (k + 1) / parts * kPage;
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  });
}

// Resizes table (a vector of plain entries) to n entries; where its room
// holds them already, the pages of the new ones are given on every core
// first, since the resize writes them on one thread.
template <class Table>
void GrowOnPopulatedPages(Table& table, std::size_t n) {
  if (n > table.size() && n <= table.capacity()) {
    PopulatePages(table.data() + table.size(), (n - table.size()) * sizeof(typename Table::value_type));
  }
  table.resize(n);
}
