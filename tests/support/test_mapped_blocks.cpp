#include "support/mapped_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <vector>

namespace {

// Room reserved for a run far larger than this machine costs nothing until
// it is written: a table may reserve for the largest run it expects. Where
// the system refuses to map more than it holds (strict overcommit), no
// mapping can promise that, and the test says so.
TEST(MappedBlockAllocator, ReservesRoomWithoutTakingIt) {
  int policy = 0;
  std::ifstream("/proc/sys/vm/overcommit_memory") >> policy;
  if (policy == 2) GTEST_SKIP() << "strict overcommit";
  MappedBlockAllocator<uint64_t> allocator;
  const std::size_t words = (std::size_t{64} << 30) / sizeof(uint64_t);  // 64 GB
  uint64_t* table = allocator.allocate(words);
  ASSERT_NE(table, nullptr);
  table[0] = 1;
  table[words - 1] = 2;
  EXPECT_EQ(table[0] + table[words - 1], 3u);
  allocator.deallocate(table, words);
  // A small block comes from the ordinary heap.
  uint64_t* small = allocator.allocate(16);
  small[15] = 7;
  EXPECT_EQ(small[15], 7u);
  allocator.deallocate(small, 16);
}

// A block given back is taken again for the next request it holds, with
// what it held, and what that request leaves of it stays kept; a larger
// request grows the largest kept block with its pages; past kKeptBytes,
// blocks are unmapped instead. Nothing stays kept after the release.
TEST(MappedBlocks, GivenBlocksAreTakenAgain) {
  ReleaseKeptBlocks();
  constexpr std::size_t kMB = std::size_t{1} << 20;
  auto* first = static_cast<unsigned char*>(TakeMappedBlock(8 * kMB));
  first[0] = 11;
  first[5 * kMB] = 12;
  GiveMappedBlock(first, 8 * kMB);
  EXPECT_EQ(KeptBlockBytes(), 8 * kMB);
  auto* again = static_cast<unsigned char*>(TakeMappedBlock(5 * kMB + 1));
  EXPECT_EQ(again, first);
  EXPECT_EQ(again[0], 11);
  EXPECT_EQ(again[5 * kMB], 12);
  // Its last three megabytes but a page stay kept.
  EXPECT_EQ(KeptBlockBytes(), 3 * kMB - 4096);
  GiveMappedBlock(again, 5 * kMB + 1);
  auto* grown = static_cast<unsigned char*>(TakeMappedBlock(40 * kMB));
  // The larger of the two kept blocks, grown: the smaller stays kept.
  EXPECT_EQ(grown[0], 11);
  EXPECT_EQ(grown[5 * kMB], 12);
  EXPECT_EQ(KeptBlockBytes(), 3 * kMB - 4096);
  grown[40 * kMB - 1] = 13;
  EXPECT_EQ(grown[40 * kMB - 1], 13);
  GiveMappedBlock(grown, 40 * kMB);
  EXPECT_LE(KeptBlockBytes(), kKeptBytes);
  void* huge = TakeMappedBlock(kKeptBytes);
  GiveMappedBlock(huge, kKeptBytes);
  EXPECT_LE(KeptBlockBytes(), kKeptBytes);
  ReleaseKeptBlocks();
  EXPECT_EQ(KeptBlockBytes(), 0u);
}

// Growing a table into pages given beforehand keeps its entries and makes
// the new ones as a resize does: with room reserved (the pages are given,
// from an unaligned end of the entries on), without it, and on one thread.
TEST(PopulatePages, GrowingKeepsTheEntriesAndZeroesTheNewOnes) {
  struct Case {
    std::size_t reserved, kept, grown;
  };
  for (const Case& c : {Case{3'000'000, 1'234'567, 2'999'999}, Case{0, 1'000, 700'001}, Case{100, 7, 90}}) {
    std::vector<uint32_t, MappedBlockAllocator<uint32_t>> table;
    table.reserve(c.reserved);
    for (std::size_t k = 0; k < c.kept; ++k) table.push_back(static_cast<uint32_t>(k * 7 + 1));
    GrowOnPopulatedPages(table, c.grown);
    ASSERT_EQ(table.size(), c.grown);
    std::size_t wrong = 0;
    for (std::size_t k = 0; k < c.grown; ++k) wrong += table[k] != (k < c.kept ? k * 7 + 1 : 0);
    EXPECT_EQ(wrong, 0u) << c.reserved << " reserved, " << c.kept << " kept";
  }
}

}  // namespace
