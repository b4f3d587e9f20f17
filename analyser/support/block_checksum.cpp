/*
 * Computes a 64-bit checksum per memory region as a wrapping sum of independent block sums on top
 * of a mixed region size. ChecksumOf walks the blocks in order on one thread, while
 * ChecksumRegions flattens the blocks of all regions into one list that the parts draw from. As
 * unsigned addition gives the same total in any order, both give the same value for the same
 * bytes.
 */
#include "support/block_checksum.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "support/worker_threads.h"

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr uint64_t kPrime1 = 0x9e3779b185ebca87ULL;
constexpr uint64_t kPrime2 = 0xc2b2ae3d27d4eb4fULL;

uint64_t Rotate(uint64_t v, int bits) { return (v << bits) | (v >> (64 - bits)); }

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 33);
}

uint64_t Word(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Four lanes, so that the multiplications of one word do not wait for the last.
uint64_t BlockSum(const unsigned char* p, std::size_t n) {
  uint64_t lanes[4] = {kPrime1, kPrime2, kPrime1 ^ kPrime2, ~kPrime1};
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (int l = 0; l < 4; ++l) lanes[l] = Rotate(lanes[l] + Word(p + i + 8 * l) * kPrime2, 31) * kPrime1;
  }
  // The tail round runs even when n is a multiple of 32, on zeros then. Adding n to the final mix
  // tells real trailing zeros from this padding.
  unsigned char tail[32] = {};
  std::memcpy(tail, p + i, n - i);
  for (int l = 0; l < 4; ++l) lanes[l] = Rotate(lanes[l] + Word(tail + 8 * l) * kPrime2, 31) * kPrime1;
  return Mix(lanes[0] ^ Rotate(lanes[1], 7) ^ Rotate(lanes[2], 12) ^ Rotate(lanes[3], 18) ^ n);
}

uint64_t PlacedSum(const ChecksumRegion& region, std::size_t block) {
  const auto* bytes = static_cast<const unsigned char*>(region.bytes) + block * kBlock;
  const std::size_t n = std::min(kBlock, region.size - block * kBlock);
  return Mix(BlockSum(bytes, n) + (block + 1) * kPrime1);
}

// Rounds up: 2.5 MiB gives 3 blocks, the last half full, and an empty region gives none, leaving
// just Mix(0).
std::size_t BlocksOf(const ChecksumRegion& region) { return (region.size + kBlock - 1) / kBlock; }

}  // namespace

uint64_t ChecksumOf(const void* bytes, std::size_t size) {
  const ChecksumRegion region{bytes, size};
  uint64_t sum = Mix(size);
  for (std::size_t b = 0; b < BlocksOf(region); ++b) sum += PlacedSum(region, b);
  return sum;
}

void ChecksumRegions(std::span<const ChecksumRegion> regions, std::span<uint64_t> sums) {
  struct Block {
    std::size_t region;
    std::size_t block;
  };
  std::vector<Block> blocks;
  for (std::size_t r = 0; r < regions.size(); ++r) {
    sums[r] = Mix(regions[r].size);
    for (std::size_t b = 0; b < BlocksOf(regions[r]); ++b) blocks.push_back({r, b});
  }
  std::atomic<std::size_t> next = 0;
  const int parts = static_cast<int>(std::clamp<std::size_t>(blocks.size(), 1, WorkerThreads()));
  OnParts(parts, [&](int) {
    std::vector<uint64_t> own(regions.size(), 0);
    // Each fetch_add hands out an index once, so no block is summed twice. Relaxed order is enough
    // because blocks is complete before the parts start.
    for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < blocks.size();) {
      own[blocks[k].region] += PlacedSum(regions[blocks[k].region], blocks[k].block);
    }
    for (std::size_t r = 0; r < regions.size(); ++r) {
      // Other parts add to the same sums, hence the atomic add, done once per region rather than
      // per block.
      std::atomic_ref<uint64_t>(sums[r]).fetch_add(own[r], std::memory_order_relaxed);
    }
  });
}
