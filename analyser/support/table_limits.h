#pragma once
// The capacities of the analysis tables and the rules their counts follow.
// The default mode keeps its fixed tables and 16-bit counts; large mode
// lifts every capacity, so that memory alone bounds a run, and its counts
// saturate instead of wrapping: summed in 64 bits, kept in the position
// records in 32 (StoredCount). Both modes run the same code over these
// figures.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

constexpr int32_t kNoLimit = std::numeric_limits<int32_t>::max();

struct TableLimits {
  int32_t games = 4000;
  int32_t slotCapacity = 700;
  int32_t positions = 32000;
  int32_t transitions = 6500;
  int32_t moveTexts = 4000;
  int32_t candidates = 15;
  int32_t cycleList = 400;
  // Bytes of one work area of cycle handling: above the first a warning,
  // above the second no memory for it.
  int32_t areaWarning = 52428;
  int32_t areaMax = 65535;
  // Stuck attempts of cycle handling that search repetitions one at a time
  // through a bounded queue, while the transitions fit the default table; a
  // later attempt breaks every repetition left in one search and restarts
  // without waiting for Enter.
  int32_t boundedSearches = kNoLimit;
  bool wideCounts = false;
  // Shards of the hash indexes of positions and transitions. Above one the
  // replayed games are merged a batch at a time, each shard on one thread;
  // only tables that cannot fill up do so, since a full table stops the run
  // at the very move that fills it.
  int32_t mergeShards = 1;
  // Reading: the file is mapped and each game kept as a view of it, cleaned
  // of annotations when it is replayed; a game that cannot be read or
  // replayed is left out and reported instead of stopping the run.
  bool leaveOutBadGames = false;
  // Each stretch of the mapped file, read on one thread, holds at least
  // this many bytes.
  std::size_t stretchBytes = std::size_t{1} << 16;
  // Loading, replay and analysis draw a progress bar on standard error
  // where it is a terminal, and the replay writes no dots.
  bool progressBar = false;
};

constexpr TableLimits kDefaultLimits{};
// Large mode searches the first two stuck attempts as the default mode does,
// the two whose restarts never wait, so that both modes agree wherever the
// default mode goes on without asking.
constexpr TableLimits kLargeLimits{.games = kNoLimit,
                                   .slotCapacity = kNoLimit,
                                   .positions = kNoLimit,
                                   .transitions = kNoLimit,
                                   .moveTexts = kNoLimit,
                                   .candidates = kNoLimit,
                                   .cycleList = kNoLimit,
                                   .areaWarning = kNoLimit,
                                   .areaMax = kNoLimit,
                                   .boundedSearches = 2,
                                   .wideCounts = true,
                                   .mergeShards = 256,
                                   .leaveOutBadGames = true,
                                   .progressBar = true};

// The limits of this run: the default mode's unless large mode was chosen.
TableLimits& Limits();

// A sum of wide counts that stops at their largest value. Inline, like the
// two below: they are called for every move entered and carried back.
inline int64_t WideSum(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<int64_t>::max() : 0;
  return sum;
}

// A tally raised while the games are entered: 16-bit counts wrap, wide
// counts stop at their largest value.
inline int64_t RaisedCount(const TableLimits& limits, int64_t count, int64_t by) {
  if (limits.wideCounts) return WideSum(count, by);
  return static_cast<int16_t>(count + by);
}
// A tally raised while results are carried back: it stops at the largest
// value of its width either way.
inline int64_t SaturatedSum(const TableLimits& limits, int64_t a, int64_t b) {
  if (limits.wideCounts) return WideSum(a, b);
  const int64_t sum = a + b;
  return sum >= 32767 ? 32767 : static_cast<int16_t>(sum);
}
// A count as the position records keep it, in 32 bits. Wide counts stop
// at 2^32 - 1, which no count of games reaches (games are numbered in 31
// bits); 16-bit counts keep their sign, so that one that wrapped reads back
// below 0 as it always did.
using StoredCount = uint32_t;
inline StoredCount StoreCount(const TableLimits& limits, int64_t value) {
  if (limits.wideCounts) {
    return static_cast<StoredCount>(std::clamp<int64_t>(value, 0, std::numeric_limits<StoredCount>::max()));
  }
  return static_cast<StoredCount>(static_cast<int32_t>(value));
}
inline int64_t LoadCount(const TableLimits& limits, StoredCount stored) {
  return limits.wideCounts ? int64_t{stored} : int64_t{static_cast<int32_t>(stored)};
}
// A stored count raised by one while the games are entered, as RaisedCount.
inline void RaiseStoredCount(const TableLimits& limits, StoredCount& count) {
  count = StoreCount(limits, RaisedCount(limits, LoadCount(limits, count), 1));
}
// A count as the tables show it: 16-bit counts as unsigned numbers.
std::string CountText(const TableLimits& limits, int64_t value, int width);
