#include "support/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Each part once, each on a thread of its own, for parts below, at and
// above the number of threads kept from the calls before.
TEST(OnParts, EveryPartOnceOnItsOwnThread) {
  for (int parts : {1, 2, 7, 3, 12, 12}) {
    std::vector<int> runs(parts, 0);
    std::vector<std::thread::id> ids(parts);
    OnParts(parts, [&](int k) {
      ++runs[k];
      ids[k] = std::this_thread::get_id();
    });
    EXPECT_EQ(runs, std::vector<int>(parts, 1)) << parts;
    EXPECT_EQ(std::set<std::thread::id>(ids.begin(), ids.end()).size(), static_cast<std::size_t>(parts)) << parts;
    EXPECT_EQ(ids[0], std::this_thread::get_id());
  }
}

// A call inside a part, and calls from several threads at once, while the
// kept threads are busy.
TEST(OnParts, NestedAndSimultaneousCallsRunEveryPart) {
  std::atomic<int> inner{0};
  OnParts(4, [&](int) { OnParts(3, [&](int k) { inner += k + 1; }); });
  EXPECT_EQ(inner, 4 * 6);
  std::atomic<int> total{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < 4; ++c) {
    callers.emplace_back([&] {
      for (int round = 0; round < 50; ++round) OnParts(5, [&](int k) { total += k; });
    });
  }
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(total, 4 * 50 * 10);
}

// Part 0 ending in an exception (as a test's end of the program does) hands
// it on only once the other parts are done: on the kept threads, and on
// threads of a call's own inside a part of another.
TEST(OnParts, AnExceptionOfPartZeroWaitsForTheOtherParts) {
  for (const bool nested : {false, true}) {
    std::atomic<int> finished{0};
    const auto call = [&] {
      OnParts(4, [&](int k) {
        if (k == 0) throw std::runtime_error("ended");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++finished;
      });
    };
    if (nested) {
      OnParts(2, [&](int k) {
        if (k == 0) {
          EXPECT_THROW(call(), std::runtime_error);
        }
      });
    } else {
      EXPECT_THROW(call(), std::runtime_error);
    }
    EXPECT_EQ(finished, 3) << nested;
  }
  std::atomic<int> total{0};
  OnParts(5, [&](int k) { total += k; });
  EXPECT_EQ(total, 10);
}

}  // namespace
