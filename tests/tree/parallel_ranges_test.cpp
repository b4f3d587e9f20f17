#include "tree/parallel_ranges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <random>
#include <tuple>
#include <vector>

#include "tree/transition_table.h"

namespace {

// Tables large enough to be cut into pieces, on a few thread counts: the
// pieces' boundaries are where a pass goes wrong.
constexpr int64_t kEntries = 20 * kEntriesPerThread + 17;

TEST(KeptInOrder, KeepsWhatOneLoopKeepsOnAnyThreads) {
  std::mt19937 random(7);
  std::vector<int32_t> values(kEntries);
  for (int32_t& v : values) v = static_cast<int32_t>(random() % 1000);
  const auto keep = [&](int64_t i) { return values[i] % 3 == 0; };
  const auto value = [&](int64_t i) { return static_cast<int32_t>(i) * 2 + values[i]; };
  for (auto [first, last] : {std::pair<int64_t, int64_t>{0, kEntries}, {5, kEntries - 3}, {10, 10}, {0, 100}}) {
    std::vector<int32_t> expected;
    for (int64_t i = first; i < last; ++i) {
      if (keep(i)) expected.push_back(value(i));
    }
    for (const char* threads : {"1", "3", "8"}) {
      setenv("QUARNEL_THREADS", threads, 1);
      EXPECT_EQ(KeptInOrder<int32_t>(first, last, keep, value), expected) << first << "-" << last << " on " << threads;
    }
  }
  unsetenv("QUARNEL_THREADS");
}

// Each entry of the range is taken once, in blocks handed out in any of
// the orders, on any threads; the last block is a short one.
TEST(ForEachBlock, TakesEveryEntryOnceInEveryOrder) {
  for (auto [first, last] : {std::pair<int64_t, int64_t>{0, kEntries}, {7, kEntries - 5}, {3, 3}, {0, 1000}}) {
    for (const char* threads : {"1", "3", "8"}) {
      setenv("QUARNEL_THREADS", threads, 1);
      for (int way = 0; way < 3; ++way) {
        std::vector<std::atomic<int>> taken(static_cast<std::size_t>(kEntries));
        const auto take = [&](int64_t begin, int64_t end) {
          for (int64_t i = begin; i < end; ++i) taken[i].fetch_add(1);
        };
        // Most of the work lies in the last entries.
        const auto work = [](int64_t begin, int64_t end) { return end * end - begin * begin; };
        if (way == 2) {
          ForEachBlockByWork(first, last, work, take);
        } else {
          ForEachBlock(first, last, way == 1, take);
        }
        for (int64_t i = 0; i < kEntries; ++i) {
          ASSERT_EQ(taken[i].load(), i >= first && i < last ? 1 : 0) << i << " of " << first << "-" << last << ", way "
                                                                     << way << " on " << threads;
        }
      }
    }
  }
  unsetenv("QUARNEL_THREADS");
}

// Few dropped entries are moved on every core, many on one: both keep what
// one loop keeps, whatever the pieces and wherever the dropped lie (at a
// piece's end, next to each other, at the table's ends).
TEST(DropInPlace, KeepsWhatOneLoopKeepsOnAnyThreads) {
  std::mt19937 random(5);
  const auto dropped = [](int32_t v) { return v < 0; };
  const std::vector<std::vector<int64_t>> drops = {
      {}, {0}, {kEntries - 1}, {1, 2, 3, 4, 5}, {kEntries / 3 - 1, kEntries / 3, kEntries / 3 + 1}, {}, {}};
  for (std::size_t c = 0; c < drops.size(); ++c) {
    std::vector<int32_t> values(kEntries);
    for (int64_t i = 0; i < kEntries; ++i) values[i] = static_cast<int32_t>(i);
    for (int64_t i : drops[c]) values[i] = -1;
    // The last two cases drop at random a tenth of the entries, and half:
    // more than a piece holds.
    if (c + 2 >= drops.size()) {
      const unsigned every = c + 2 == drops.size() ? 10 : 2;
      for (int32_t& v : values) v = random() % every == 0 ? -1 : v;
    }
    std::vector<int32_t> expected;
    std::copy_if(values.begin(), values.end(), std::back_inserter(expected), [&](int32_t v) { return !dropped(v); });
    for (const char* threads : {"1", "3", "8"}) {
      setenv("QUARNEL_THREADS", threads, 1);
      std::vector<int32_t> table = values;
      const int64_t kept = DropInPlace(table.data(), kEntries, dropped);
      table.resize(static_cast<std::size_t>(kept));
      EXPECT_EQ(table, expected) << "case " << c << " on " << threads;
    }
  }
  unsetenv("QUARNEL_THREADS");
}

// Sorted by from, then to; deleted transitions last, in their old order.
TEST(SortTransitions, OrdersByNumbersOnAnyThreads) {
  std::mt19937 random(11);
  std::vector<Transition> records(kEntries + 1);
  for (std::size_t t = 1; t < records.size(); ++t) {
    const bool deleted = random() % 10 == 0;
    records[t].from = deleted ? kDeleted : static_cast<int32_t>(100 + random() % 50000);
    records[t].to = static_cast<int32_t>(random() % 1000000);
    records[t].move = static_cast<int32_t>(t);
  }
  std::vector<Transition> expected(records.begin() + 1, records.end());
  std::stable_sort(expected.begin(), expected.end(), [](const Transition& a, const Transition& b) {
    return std::tie(a.from, a.to) < std::tie(b.from, b.to);
  });
  const auto same = [](const Transition& a, const Transition& b) {
    return a.from == b.from && a.to == b.to && a.move == b.move;
  };
  for (const char* threads : {"1", "3", "8"}) {
    setenv("QUARNEL_THREADS", threads, 1);
    TransitionTable table;
    for (const Transition& t : records) table.records.push_back(t);
    table.order = SortOrder::ByNumbers;
    SortTransitions(table, 1, static_cast<int32_t>(kEntries));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), table.records.begin() + 1, same)) << threads;
  }
  unsetenv("QUARNEL_THREADS");
}

}  // namespace
