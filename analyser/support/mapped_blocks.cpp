#include "support/mapped_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace {

struct KeptBlock {
  char* at;
  std::size_t bytes;
};

// Made once and never taken down: a run may end while another thread
// gives blocks back.
struct KeptBlocks {
  std::mutex keeping;
  std::vector<KeptBlock> blocks;  // under keeping
  std::size_t bytes = 0;          // under keeping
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

// Takes the kept block for bytes off the list into block: the smallest that
// holds them, else the largest, which the caller grows; false where none is
// kept.
bool TakeKept(std::size_t bytes, KeptBlock& block) {
  auto& [keeping, kept, keptBytes] = Kept();
  const std::lock_guard<std::mutex> hold(keeping);
  if (kept.empty()) return false;
  std::size_t best = kept.size();
  std::size_t largest = 0;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (kept[k].bytes >= bytes && (best == kept.size() || kept[k].bytes < kept[best].bytes)) best = k;
    if (kept[k].bytes > kept[largest].bytes) largest = k;
  }
  const std::size_t taken = best < kept.size() ? best : largest;
  block = kept[taken];
  kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(taken));
  keptBytes -= block.bytes;
  // What the request leaves of a larger block stays kept.
  if (block.bytes > bytes) {
    kept.push_back({block.at + bytes, block.bytes - bytes});
    keptBytes += block.bytes - bytes;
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
    auto& [keeping, kept, keptBytes] = Kept();
    const std::lock_guard<std::mutex> hold(keeping);
    if (keptBytes + bytes <= kKeptBytes) {
      kept.push_back({static_cast<char*>(p), bytes});
      keptBytes += bytes;
      return;
    }
  }
  munmap(p, bytes);
}

void ReleaseKeptBlocks() {
  std::vector<KeptBlock> blocks;
  {
    auto& [keeping, kept, keptBytes] = Kept();
    const std::lock_guard<std::mutex> hold(keeping);
    blocks.swap(kept);
    keptBytes = 0;
  }
  // Unmapping a block with its pages holds the memory map's write lock
  // while they are cleared, and every other thread's page faults and
  // mappings wait: the pages are given back first, under the read lock.
  for (const KeptBlock& block : blocks) {
    madvise(block.at, block.bytes, MADV_DONTNEED);
    munmap(block.at, block.bytes);
  }
}

std::size_t KeptBlockBytes() {
  KeptBlocks& kept = Kept();
  const std::lock_guard<std::mutex> hold(kept.keeping);
  return kept.bytes;
}
