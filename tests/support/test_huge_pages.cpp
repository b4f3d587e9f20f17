#include "support/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

namespace {

// Room reserved for a run far larger than this machine costs nothing until
// it is written: a table may reserve for the largest run it expects. Where
// the system refuses to map more than it holds (strict overcommit), no
// mapping can promise that, and the test says so.
TEST(HugePageAllocator, ReservesRoomWithoutTakingIt) {
  int policy = 0;
  std::ifstream("/proc/sys/vm/overcommit_memory") >> policy;
  if (policy == 2) GTEST_SKIP() << "strict overcommit";
  HugePageAllocator<uint64_t> allocator;
  const std::size_t words = (std::size_t{64} << 30) / sizeof(uint64_t);  // 64 GB
  uint64_t* table = allocator.allocate(words);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table) % HugePageAllocator<uint64_t>::kHugePage, 0u);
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

}  // namespace
