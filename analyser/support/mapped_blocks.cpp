#include "support/mapped_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <mutex>
#include <utility>

namespace {

struct KeptBlock {
  char* at;
  std::size_t bytes;
};

// Room for the blocks given back, kMappedBlock bytes or more each, in
// kKeptBytes (a larger one taken leaves what it does not need in its own
// place): a list that never allocates, since a block is given back by
// destructors, also while a refusal of memory unwinds the run.
constexpr std::size_t kMostKeptBlocks = kKeptBytes / MappedBlockAllocator<char>::kMappedBlock + 1;

// Made once and never taken down: a run may end while another thread
// gives blocks back.
struct KeptBlocks {
  std::mutex keeping;
  std::array<KeptBlock, kMostKeptBlocks> blocks;  // the first count, under keeping
  std::size_t count = 0;
  std::size_t bytes = 0;  // under keeping
};

KeptBlocks& Kept() {
  static KeptBlocks* kept = new KeptBlocks;
  return *kept;
}

std::size_t WholePages(std::size_t bytes) {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

void* MapFresh(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) RefuseMemory(bytes);
  return p;
}

// Keeps the block if the list has room for it; false where it has none.
bool Keep(KeptBlocks& kept, KeptBlock block) {
  if (kept.count == kept.blocks.size()) return false;
  kept.blocks[kept.count++] = block;
  kept.bytes += block.bytes;
  return true;
}

// Takes the kept block for bytes off the list into block: the smallest that
// holds them, else the largest, which the caller grows; false where none is
// kept.
bool TakeKept(std::size_t bytes, KeptBlock& block) {
  KeptBlocks& kept = Kept();
  const std::lock_guard<std::mutex> hold(kept.keeping);
  if (kept.count == 0) return false;
  std::size_t best = kept.count;
  std::size_t largest = 0;
  for (std::size_t k = 0; k < kept.count; ++k) {
    const std::size_t held = kept.blocks[k].bytes;
    if (held >= bytes && (best == kept.count || held < kept.blocks[best].bytes)) best = k;
    if (held > kept.blocks[largest].bytes) largest = k;
  }
  const std::size_t taken = best < kept.count ? best : largest;
  block = kept.blocks[taken];
  kept.blocks[taken] = kept.blocks[--kept.count];
  kept.bytes -= block.bytes;
  // What the request leaves of a larger block stays kept: the list has room
  // for it, the taken block's.
  if (block.bytes > bytes) {
    Keep(kept, {block.at + bytes, block.bytes - bytes});
    block.bytes = bytes;
  }
  return true;
}

}  // namespace

void* TakeMappedBlock(std::size_t bytes) {
  bytes = WholePages(bytes);
  KeptBlock block{};
  if (!TakeKept(bytes, block)) return MapFresh(bytes);
  if (block.bytes == bytes) return block.at;
  // A smaller block grows in place or moves, with its pages.
  void* grown = mremap(block.at, block.bytes, bytes, MREMAP_MAYMOVE);
  if (grown != MAP_FAILED) return grown;
  munmap(block.at, block.bytes);
  return MapFresh(bytes);
}

void GiveMappedBlock(void* p, std::size_t bytes) {
  bytes = WholePages(bytes);
  {
    KeptBlocks& kept = Kept();
    const std::lock_guard<std::mutex> hold(kept.keeping);
    if (kept.bytes + bytes <= kKeptBytes && Keep(kept, {static_cast<char*>(p), bytes})) return;
  }
  munmap(p, bytes);
}

void ReleaseKeptBlocks() {
  std::array<KeptBlock, kMostKeptBlocks> blocks;
  std::size_t count = 0;
  {
    KeptBlocks& kept = Kept();
    const std::lock_guard<std::mutex> hold(kept.keeping);
    blocks = kept.blocks;
    count = std::exchange(kept.count, 0);
    kept.bytes = 0;
  }
  // Unmapping a block with its pages holds the memory map's write lock
  // while they are cleared, and every other thread's page faults and
  // mappings wait: the pages are given back first, under the read lock.
  for (std::size_t k = 0; k < count; ++k) {
    madvise(blocks[k].at, blocks[k].bytes, MADV_DONTNEED);
    munmap(blocks[k].at, blocks[k].bytes);
  }
}

std::size_t KeptBlockBytes() {
  KeptBlocks& kept = Kept();
  const std::lock_guard<std::mutex> hold(kept.keeping);
  return kept.bytes;
}
