#pragma once
// An allocator for tables that grow to hundreds of megabytes: a block of
// that size is mapped on its own, and the mapping reserves no memory, so
// that a table that reserves room for the largest run it expects costs only
// the pages it writes, however much it reserved. Ordinary pages, not huge
// ones: on the virtual machines these runs are measured on, a fresh huge
// page costs about six times what its 512 small pages do while the host
// has not backed it (1 GB written on one thread: 4.5 s against 0.8 s), and
// the whole run was 0.5-0.7 s slower on them, with the hash look-ups that
// huge pages speed up included.
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "support/memory_requests.h"
#include "support/worker_threads.h"

// Blocks given back are kept, up to kKeptBytes of them, for the blocks asked
// for next: the tables of one phase go as the next phase's come, and a kept
// block costs neither the unmapping (which clears its pages on one thread)
// nor the first writes of fresh pages again. Its entries hold what they
// held; a table that needs them cleared writes them.
constexpr std::size_t kKeptBytes = std::size_t{768} << 20;
// A block of at least bytes (whole pages), kept or mapped.
void* TakeMappedBlock(std::size_t bytes);
void GiveMappedBlock(void* p, std::size_t bytes);
// Unmaps every kept block.
void ReleaseKeptBlocks();
// What the kept blocks hold, in bytes.
std::size_t KeptBlockBytes();

template <class T>
struct MappedBlockAllocator {
  using value_type = T;
  // Smaller blocks come from the ordinary heap.
  static constexpr std::size_t kMappedBlock = std::size_t{2} << 20;

  MappedBlockAllocator() = default;
  template <class U>
  MappedBlockAllocator(const MappedBlockAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kMappedBlock) return static_cast<T*>(::operator new(bytes));
    return static_cast<T*>(TakeMappedBlock(bytes));
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kMappedBlock) {
      ::operator delete(p);
    } else {
      GiveMappedBlock(p, bytes);
    }
  }
  template <class U>
  bool operator==(const MappedBlockAllocator<U>&) const {
    return true;
  }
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
