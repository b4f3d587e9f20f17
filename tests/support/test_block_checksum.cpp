/*
 * Holds the checksum of memory regions to two promises. The sums ChecksumRegions writes for a list
 * of regions must equal ChecksumOf run on each region alone, whatever QUARNEL_THREADS asks for,
 * and a sum must change when the bytes, their order or their number change. The input comes from a
 * generator with fixed seeds, so a failing run can be repeated byte for byte.
 */
#include "support/block_checksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST(BlockChecksum, AllCoresGiveWhatOneThreadGives) {
  const std::vector<std::size_t> sizes = {0, 1, 31, 32, 33, 4096, (1u << 20) - 1, 1u << 20, 3 * (1u << 20) + 5};
  std::vector<std::string> regions;
  for (std::size_t n : sizes) regions.push_back(RandomBytes(n, static_cast<unsigned>(n)));
  // The spans point into regions, so it must be filled first: growing the vector later could move
  // the strings.
  std::vector<ChecksumRegion> spans;
  for (const std::string& r : regions) spans.push_back({r.data(), r.size()});
  for (const char* threads : {"1", "3", "8"}) {
    setenv("QUARNEL_THREADS", threads, 1);
    std::vector<uint64_t> sums(spans.size());
    ChecksumRegions(spans, sums);
    for (std::size_t k = 0; k < spans.size(); ++k) {
      EXPECT_EQ(sums[k], ChecksumOf(spans[k].bytes, spans[k].size)) << sizes[k] << " on " << threads;
    }
  }
  unsetenv("QUARNEL_THREADS");
}

TEST(BlockChecksum, AnyChangedByteOrMovedBlockChangesIt) {
  const std::size_t block = 1u << 20;
  std::string bytes = RandomBytes(3 * block, 1);
  const uint64_t sum = ChecksumOf(bytes.data(), bytes.size());
  std::set<uint64_t> seen = {sum};
  for (std::size_t at : {std::size_t{0}, std::size_t{7}, block - 1, block, 2 * block + 12345, 3 * block - 1}) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    // insert gives second as false for a sum already in the set, so each change must differ from
    // the earlier changes too.
    EXPECT_TRUE(seen.insert(ChecksumOf(changed.data(), changed.size())).second) << at;
  }
  std::string swapped = bytes.substr(block, block) + bytes.substr(0, block) + bytes.substr(2 * block);
  EXPECT_NE(ChecksumOf(swapped.data(), swapped.size()), sum);
  // Zeros of another length are another region.
  const std::string zeros(64, '\0');
  EXPECT_NE(ChecksumOf(zeros.data(), 32), ChecksumOf(zeros.data(), 64));
}

}  // namespace
