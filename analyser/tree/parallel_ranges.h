#pragma once
// Passes over the analysis tables on every core: the range is cut into
// pieces, a few a thread, and each piece writes only its own entries, so
// that the result is the same on any number of threads.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/mapped_blocks.h"
#include "support/worker_threads.h"

// Below this many entries a pass is not worth a thread.
constexpr int64_t kEntriesPerThread = 1 << 16;

// Pieces of a pass for each thread, taken in turn: a thread slowed by what
// else runs on its core, or by a piece of more work, holds up the pass by a
// small piece, not by a thread's share.
constexpr int64_t kPiecesPerThread = 8;

// The pieces of [first, first + n) that a pass takes in turn: a few a
// thread, on threads of perThread entries at least (kEntriesPerThread but
// for passes whose every entry reads far apart in the tables); piece k is
// [Begin(k), Begin(k + 1)).
struct Pieces {
  int64_t first = 0;
  int64_t n = 0;
  int threads = 1;
  int64_t count = 1;
  int64_t Begin(int64_t k) const { return first + n * k / count; }
};

inline Pieces PiecesOf(int64_t first, int64_t last, int64_t perThread = kEntriesPerThread) {
  Pieces pieces{first, std::max<int64_t>(0, last - first)};
  pieces.threads = static_cast<int>(std::clamp<int64_t>(pieces.n / perThread, 1, WorkerThreads()));
  pieces.count = pieces.threads == 1 ? 1 : pieces.threads * kPiecesPerThread;
  return pieces;
}

// Runs body(k, begin, end) for every piece k, on the pieces' threads.
template <class Body>
void OnPiecesInTurn(const Pieces& pieces, const Body& body) {
  const auto run = [&](int64_t k) { body(k, pieces.Begin(k), pieces.Begin(k + 1)); };
  if (pieces.threads == 1) {
    for (int64_t k = 0; k < pieces.count; ++k) run(k);
    return;
  }
  OnItemsInTurn(pieces.threads, static_cast<std::size_t>(pieces.count),
                [&](int, std::size_t k) { run(static_cast<int64_t>(k)); });
}

// Runs body(begin, end) over pieces of [first, last) that together cover it once.
template <class Body>
void ForEachRange(int64_t first, int64_t last, const Body& body, int64_t perThread = kEntriesPerThread) {
  const Pieces pieces = PiecesOf(first, last, perThread);
  if (pieces.n == 0) return;
  OnPiecesInTurn(pieces, [&](int64_t, int64_t begin, int64_t end) { body(begin, end); });
}

// Runs body(begin, end) over blocks of [first, last) that together cover
// it once, handed out in turn to the threads as each is done with its last,
// in the order order(blocks, range) returns the block numbers, range(k)
// being block k's [begin, end): for passes whose work is spread unevenly
// over the range. On one thread, body takes it whole.
template <class Order, class Body>
void ForEachBlockInOrder(int64_t first, int64_t last, const Order& order, const Body& body) {
  constexpr int64_t kBlock = 4096;
  const int64_t n = last - first;
  const int64_t threads = std::min<int64_t>(WorkerThreads(), n / kEntriesPerThread);
  if (threads <= 1) {
    if (n > 0) body(first, last);
    return;
  }
  const int64_t blocks = (n + kBlock - 1) / kBlock;
  const auto range = [&](int64_t k) { return std::pair{first + k * kBlock, std::min(last, first + (k + 1) * kBlock)}; };
  const std::vector<int64_t> handedOut = order(blocks, range);
  OnItemsInTurn(static_cast<int>(threads), static_cast<std::size_t>(blocks), [&](int, std::size_t b) {
    const auto [begin, end] = range(handedOut[b]);
    body(begin, end);
  });
}

// The blocks from the first up, or from the last down where downwards is set.
template <class Body>
void ForEachBlock(int64_t first, int64_t last, bool downwards, const Body& body) {
  const auto inTurn = [downwards](int64_t blocks, const auto&) {
    std::vector<int64_t> order(static_cast<std::size_t>(blocks));
    for (int64_t b = 0; b < blocks; ++b) order[b] = downwards ? blocks - 1 - b : b;
    return order;
  };
  ForEachBlockInOrder(first, last, inTurn, body);
}

// The blocks from the one of most work down, work(begin, end) telling a
// block's: where a few blocks hold much of a pass's work, they start first
// and the others share the threads beside them, not after them.
template <class Work, class Body>
void ForEachBlockByWork(int64_t first, int64_t last, const Work& work, const Body& body) {
  const auto byWork = [&work](int64_t blocks, const auto& range) {
    std::vector<int64_t> order(static_cast<std::size_t>(blocks));
    std::vector<int64_t> workOf(static_cast<std::size_t>(blocks));
    OnItemsInTurn(WorkerThreads(), static_cast<std::size_t>(blocks), [&](int, std::size_t b) {
      const auto [begin, end] = range(static_cast<int64_t>(b));
      workOf[b] = work(begin, end);
      order[b] = static_cast<int64_t>(b);
    });
    std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) { return workOf[a] > workOf[b]; });
    return order;
  };
  ForEachBlockInOrder(first, last, byWork, body);
}

// Empties shards, each of which holds blocks of its own, on every core:
// freeing hundreds of megabytes clears their pages, which takes tens of
// milliseconds on one thread.
template <class Shard>
void FreeShards(std::vector<Shard>& shards) {
  const auto n = static_cast<int64_t>(shards.size());
  const int parts = static_cast<int>(std::clamp<int64_t>(n, 1, WorkerThreads()));
  OnParts(parts, [&](int k) {
    for (int64_t s = n * k / parts; s < n * (k + 1) / parts; ++s) shards[s] = Shard{};
  });
  std::vector<Shard>().swap(shards);
}

// Replaces values[0..n) by the sums of the values before each, and
// returns the sum of all.
template <class T>
T SumsBefore(T* values, int64_t n) {
  const Pieces pieces = PiecesOf(0, n);
  std::vector<T> pieceSums(static_cast<std::size_t>(pieces.count) + 1, 0);
  OnPiecesInTurn(pieces, [&](int64_t k, int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) pieceSums[k + 1] += values[i];
  });
  for (int64_t k = 0; k < pieces.count; ++k) pieceSums[k + 1] += pieceSums[k];
  OnPiecesInTurn(pieces, [&](int64_t k, int64_t begin, int64_t end) {
    T sum = pieceSums[k];
    for (int64_t i = begin; i < end; ++i) sum += std::exchange(values[i], sum);
  });
  return pieceSums[pieces.count];
}

// Removes the entries of values[0..n) that drop accepts, the others kept
// in their order, and returns how many are kept. Each piece moves its own
// entries down past the dropped before them, on every core when they are
// few: a piece writes into the end of the one before it only, which that
// one reads from a copy taken first.
template <class T, class Drop>
int64_t DropInPlace(T* values, int64_t n, const Drop& drop) {
  const Pieces pieces = PiecesOf(0, n);
  std::vector<int64_t> droppedBefore(static_cast<std::size_t>(pieces.count) + 1, 0);
  OnPiecesInTurn(pieces, [&](int64_t k, int64_t lo, int64_t hi) {
    droppedBefore[k + 1] = std::count_if(values + lo, values + hi, drop);
  });
  for (int64_t k = 0; k < pieces.count; ++k) droppedBefore[k + 1] += droppedBefore[k];
  const int64_t dropped = droppedBefore[pieces.count];
  if (dropped == 0) return n;
  if (pieces.count == 1 || dropped > n / pieces.count) return std::remove_if(values, values + n, drop) - values;
  std::vector<std::vector<T>> ends(static_cast<std::size_t>(pieces.count));
  OnPiecesInTurn(pieces, [&](int64_t k, int64_t, int64_t hi) {
    ends[k].assign(values + hi - droppedBefore[k + 1], values + hi);
  });
  OnPiecesInTurn(pieces, [&](int64_t k, int64_t lo, int64_t hi) {
    const int64_t copied = hi - droppedBefore[k + 1];
    T* to = values + lo - droppedBefore[k];
    for (int64_t i = lo; i < hi; ++i) {
      const T& value = i < copied ? values[i] : ends[k][i - copied];
      if (!drop(value)) *to++ = value;
    }
  });
  return n - dropped;
}

// Raises slot to value where value is higher, and tells whether it did;
// slot may be raised by other threads meanwhile.
template <class T>
bool RaiseTo(T& slot, T value) {
  std::atomic_ref<T> at(slot);
  T seen = at.load(std::memory_order_relaxed);
  while (value > seen && !at.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
  return value > seen;
}

// Lowers slot to value where value is lower; slot may be lowered by other
// threads meanwhile.
template <class T>
void LowerTo(T& slot, T value) {
  std::atomic_ref<T> at(slot);
  T seen = at.load(std::memory_order_relaxed);
  while (value < seen && !at.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
}

// An allocator for the tables of the passes above. Fresh memory costs most
// where it is first written, so entries made without a value are left for
// the first pass to write, on every core; a large table is mapped on its own.
template <class T>
struct UnfilledAllocator : MappedBlockAllocator<T> {
  UnfilledAllocator() = default;
  template <class U>
  UnfilledAllocator(const UnfilledAllocator<U>&) {}
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using ParallelTable = std::vector<T, UnfilledAllocator<T>>;

// A table of n entries of value, written on every core.
template <class T>
ParallelTable<T> FilledTable(std::size_t n, T value) {
  ParallelTable<T> table(n);
  ForEachRange(0, static_cast<int64_t>(n), [&](int64_t first, int64_t last) {
    std::fill(table.data() + first, table.data() + last, value);
  });
  return table;
}

// value(i) for each i of [first, last) that keep(i) accepts, in order of
// i: each piece counts its own, then writes them where the pieces before
// it end. keep is asked once for each i.
template <class T, class Keep, class Value>
std::vector<T> KeptInOrder(int64_t first, int64_t last, const Keep& keep, const Value& value) {
  const Pieces pieces = PiecesOf(first, last);
  std::vector<int64_t> before(static_cast<std::size_t>(pieces.count) + 1, 0);
  ParallelTable<uint8_t> kept(static_cast<std::size_t>(pieces.n));
  OnPiecesInTurn(pieces, [&](int64_t k, int64_t lo, int64_t hi) {
    int64_t count = 0;
    for (int64_t i = lo; i < hi; ++i) {
      kept[i - first] = keep(i) ? 1 : 0;
      count += kept[i - first];
    }
    before[k + 1] = count;
  });
  for (int64_t k = 0; k < pieces.count; ++k) before[k + 1] += before[k];
  std::vector<T> values(static_cast<std::size_t>(before[pieces.count]));
  OnPiecesInTurn(pieces, [&](int64_t k, int64_t lo, int64_t hi) {
    int64_t at = before[k];
    for (int64_t i = lo; i < hi; ++i) {
      if (kept[i - first] != 0) values[at++] = value(i);
    }
  });
  return values;
}
