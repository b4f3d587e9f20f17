#include "support/worker_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Each part once, for parts below, at and above the number of threads kept
// from the calls before: parts that wait for one another all begin, on the
// caller and threads kept from call to call, no more of them than the
// parts of the largest call.
TEST(OnParts, EveryPartOnceOnTheCallerOrAKeptThread) {
  std::set<std::thread::id> all;
  for (int parts : {1, 2, 7, 3, 12, 12}) {
    std::vector<int> runs(parts, 0);
    std::vector<std::thread::id> ids(parts);
    std::atomic<int> begun{0};
    OnParts(parts, [&](int k) {
      ++runs[k];
      ids[k] = std::this_thread::get_id();
      ++begun;
      while (begun < parts) std::this_thread::yield();
    });
    EXPECT_EQ(runs, std::vector<int>(parts, 1)) << parts;
    EXPECT_EQ(std::set<std::thread::id>(ids.begin(), ids.end()).size(), static_cast<std::size_t>(parts)) << parts;
    all.insert(ids.begin(), ids.end());
  }
  all.insert(std::this_thread::get_id());
  EXPECT_LE(all.size(), 12u);
}

// Calls one right after the other, of more and fewer parts in turn, some
// after a pause long enough for the kept threads to fall asleep: a thread
// left out of one call neither runs a part of it nor misses the next.
TEST(OnParts, CallsInQuickSuccessionRunEachPartOnce) {
  std::vector<std::atomic<int>> runs(12);
  for (int call = 0; call < 3000; ++call) {
    if (call % 500 == 499) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    OnParts(1 + call % 12, [&](int k) { ++runs[k]; });
  }
  // Part k is in each call of more than k parts.
  for (int k = 0; k < 12; ++k) EXPECT_EQ(runs[k].load(), 250 * (12 - k)) << k;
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

// Whichever part throws, the exception reaches the caller once every part
// is done, on the kept threads and on a nested call's own.
TEST(OnParts, AnExceptionOfAnyPartReachesTheCaller) {
  for (const int thrower : {1, 3}) {
    std::atomic<int> finished{0};
    const auto call = [&] {
      OnParts(4, [&](int k) {
        if (k == thrower) throw std::runtime_error("refused");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++finished;
      });
    };
    EXPECT_THROW(call(), std::runtime_error) << thrower;
    EXPECT_EQ(finished, 3) << thrower;
    finished = 0;
    OnParts(2, [&](int k) {
      if (k == 1) {
        EXPECT_THROW(call(), std::runtime_error);
      }
    });
    EXPECT_EQ(finished, 3) << thrower;
  }
}

TEST(SideTask, RunsBesideTheCallerAndHandsOnItsException) {
  std::atomic<bool> ran{false};
  SideTask task([&] { ran = true; });
  task.Join();
  EXPECT_TRUE(ran);
  SideTask failing([] { throw std::runtime_error("refused"); });
  EXPECT_THROW(failing.Join(), std::runtime_error);
  // Left without a Join, as when the caller throws meanwhile: the task is
  // waited for, its exception dropped.
  std::atomic<int> done{0};
  {
    SideTask unjoined([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++done;
      throw std::runtime_error("dropped");
    });
  }
  EXPECT_EQ(done, 1);
}

// QUARNEL_THREADS as asked for, up to four a core and the overall bound.
TEST(WorkerThreads, TheThreadsAskedForAreBounded) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int most = static_cast<int>(std::min<long>(4L * cores, kMostWorkerThreads));
  const struct {
    const char* wanted;
    int threads;
  } cases[] = {{"1", 1}, {"3", std::min(3, most)}, {"100000", most}, {"99999999999999999999", most},
               {"0", cores}, {"-4", cores}, {"many", cores}};
  for (const auto& c : cases) {
    setenv("QUARNEL_THREADS", c.wanted, 1);
    EXPECT_EQ(WorkerThreads(), c.threads) << c.wanted;
  }
  unsetenv("QUARNEL_THREADS");
  EXPECT_EQ(WorkerThreads(), cores);
}

}  // namespace
