#pragma once
// Checksums of large regions of memory, taken on every core: a region is cut
// into blocks of a megabyte, each summed on its own, and the sums of the
// blocks are added, each mixed with its place, so that any thread may take
// any block and a block moved or changed changes the checksum.
#include <cstddef>
#include <cstdint>
#include <span>

struct ChecksumRegion {
  const void* bytes = nullptr;
  std::size_t size = 0;
};

// The checksum of each region into sums (one a region), all on every core.
void ChecksumRegions(std::span<const ChecksumRegion> regions, std::span<uint64_t> sums);
// The checksum of one region, on the calling thread.
uint64_t ChecksumOf(const void* bytes, std::size_t size);
