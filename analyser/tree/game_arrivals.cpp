#include "tree/game_arrivals.h"

#include <algorithm>
#include <atomic>

#include "support/worker_threads.h"
#include "tree/parallel_ranges.h"

namespace {

// Whether positions[i] comes for the first time at ply i: a game that
// repeats a position counts once there, for the move it played first.
bool FirstArrival(std::span<const int32_t> positions, std::size_t i) {
  return std::find(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(i), positions[i]) ==
         positions.begin() + static_cast<std::ptrdiff_t>(i);
}

int64_t CountFirstArrivals(std::span<const int32_t> positions) {
  int64_t count = 0;
  for (std::size_t i = 0; i < positions.size(); ++i) count += FirstArrival(positions, i) ? 1 : 0;
  return count;
}

// Writes the first arrivals of one game's positions at to.
void WriteFirstArrivals(std::span<const int32_t> positions, std::pair<int32_t, int32_t>* to) {
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (!FirstArrival(positions, i)) continue;
    *to++ = {positions[i], i + 1 < positions.size() ? positions[i + 1] : 0};
  }
}

}  // namespace

GameArrivals& Arrivals() {
  static GameArrivals arrivals;
  return arrivals;
}

void PrepareArrivals(GameArrivals& arrivals) { arrivals = GameArrivals{}; }

void ReleaseArrivals(GameArrivals& arrivals) { arrivals = GameArrivals{}; }

void LogArrivals(GameArrivals& arrivals, std::span<const int32_t> positions) {
  const std::size_t at = arrivals.logged.size();
  arrivals.logged.resize(at + static_cast<std::size_t>(CountFirstArrivals(positions)));
  WriteFirstArrivals(positions, arrivals.logged.data() + at);
  arrivals.gameStarts.push_back(static_cast<int64_t>(arrivals.logged.size()));
}

void LogBatchArrivals(GameArrivals& arrivals, const std::vector<int64_t>& firstSlots,
                      const std::vector<int32_t>& numbers) {
  const auto games = static_cast<int64_t>(firstSlots.size()) - 1;
  if (games <= 0) return;
  auto positionsOf = [&](int64_t k) {
    return std::span<const int32_t>(numbers.data() + firstSlots[k],
                                    static_cast<std::size_t>(firstSlots[k + 1] - firstSlots[k]));
  };
  const std::size_t before = arrivals.gameStarts.size();
  arrivals.gameStarts.resize(before + static_cast<std::size_t>(games));
  int64_t* starts = arrivals.gameStarts.data() + before;
  ForEachRange(0, games, [&](int64_t lo, int64_t hi) {
    for (int64_t k = lo; k < hi; ++k) starts[k] = CountFirstArrivals(positionsOf(k));
  });
  // Game k's arrivals end where the counts of the games up to it end.
  int64_t end = arrivals.gameStarts[before - 1];
  for (int64_t k = 0; k < games; ++k) starts[k] = end += starts[k];
  const int64_t first = arrivals.gameStarts[before - 1];
  arrivals.logged.resize(static_cast<std::size_t>(end));
  ForEachRange(0, games, [&](int64_t lo, int64_t hi) {
    for (int64_t k = lo; k < hi; ++k) {
      const int64_t from = k == 0 ? first : starts[k - 1];
      WriteFirstArrivals(positionsOf(k), arrivals.logged.data() + from);
    }
  });
}

void GroupArrivals(GameArrivals& arrivals, int32_t positions) {
  const auto games = static_cast<int32_t>(arrivals.gameStarts.size()) - 1;
  std::vector<int64_t> start(static_cast<std::size_t>(positions) + 2, 0);
  for (const auto& [from, to] : arrivals.logged) ++start[from + 1];
  for (std::size_t p = 1; p < start.size(); ++p) start[p] += start[p - 1];
  std::vector<GameArrival> byPosition(arrivals.logged.size());
  std::vector<int64_t> next(start.begin(), start.end() - 1);
  for (int32_t g = 1; g <= games; ++g) {
    for (int64_t k = arrivals.gameStarts[g - 1]; k < arrivals.gameStarts[g]; ++k) {
      const auto [from, to] = arrivals.logged[static_cast<std::size_t>(k)];
      byPosition[static_cast<std::size_t>(next[from]++)] = GameArrival{g, to};
    }
  }
  std::vector<std::pair<int32_t, int32_t>>().swap(arrivals.logged);
  std::vector<int64_t>().swap(arrivals.gameStarts);
  arrivals.start = std::move(start);
  arrivals.byPosition = std::move(byPosition);
}

std::span<const GameArrival> ArrivalsAt(const GameArrivals& arrivals, int32_t position) {
  if (position <= 0 || static_cast<std::size_t>(position) + 1 >= arrivals.start.size()) return {};
  const int64_t first = arrivals.start[position];
  return {arrivals.byPosition.data() + first, static_cast<std::size_t>(arrivals.start[position + 1] - first)};
}
