#pragma once
// Passes over the analysis tables on every core: the range is cut into one
// piece a thread, and each piece writes only its own entries, so that the
// result is the same on any number of threads.
#include <algorithm>
#include <cstdint>

#include "support/worker_threads.h"

// Below this many entries a pass is not worth a thread.
constexpr int64_t kEntriesPerThread = 1 << 16;

// Runs body(begin, end) over pieces of [first, last) that together cover it once.
template <class Body>
void ForEachRange(int64_t first, int64_t last, const Body& body) {
  const int64_t n = last - first;
  const int64_t threads = std::min<int64_t>(WorkerThreads(), n / kEntriesPerThread);
  if (threads <= 1) {
    if (n > 0) body(first, last);
    return;
  }
  OnParts(static_cast<int>(threads), [&](int k) { body(first + n * k / threads, first + n * (k + 1) / threads); });
}
