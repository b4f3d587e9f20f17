#include <algorithm>
#include <new>
#include <utility>

#include "games/game_store.h"
#include "support/mapped_blocks.h"
#include "support/worker_threads.h"

namespace {

// Below this many entries a share is not worth a thread.
constexpr std::size_t kEntriesPerShare = std::size_t{1} << 15;

// Runs body(begin, end) over shares of [0, n) that cover it once, each on
// a core of its own where n is large.
template <class Body>
void OnShares(std::size_t n, const Body& body) {
  if (n < 2 * kEntriesPerShare) {
    body(0, n);
    return;
  }
  const auto shares = static_cast<int>(std::min<std::size_t>(n / kEntriesPerShare, WorkerThreads()));
  OnParts(shares, [&](int k) { body(n * k / shares, n * (k + 1) / shares); });
}

}  // namespace

GameEntries::~GameEntries() {
  clear();
  if (entries_ != nullptr) MappedBlockAllocator<GameEntry>().deallocate(entries_, capacity_);
}

void GameEntries::reserve(std::size_t n) {
  if (n <= capacity_) return;
  GameEntry* const room = MappedBlockAllocator<GameEntry>().allocate(n);
  GameEntry* const held = entries_;
  OnShares(size_, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      new (room + i) GameEntry(std::move(held[i]));
      held[i].~GameEntry();
    }
  });
  if (held != nullptr) MappedBlockAllocator<GameEntry>().deallocate(held, capacity_);
  entries_ = room;
  capacity_ = n;
}

void GameEntries::resize(std::size_t n) {
  // Growing one entry at a time, as a reading does, costs a move of the
  // whole now and then.
  if (n > capacity_) reserve(std::max(n, 2 * capacity_));
  GameEntry* const entries = entries_;
  const std::size_t size = size_;
  if (n > size) {
    OnShares(n - size, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = size + first; i < size + last; ++i) new (entries + i) GameEntry();
    });
  } else {
    OnShares(size - n, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = n + first; i < n + last; ++i) entries[i].~GameEntry();
    });
  }
  size_ = n;
}
