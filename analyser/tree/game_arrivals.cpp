#include "tree/game_arrivals.h"

#include <algorithm>
#include <atomic>

#include "support/mapped_blocks.h"
#include "support/worker_threads.h"
#include "tree/parallel_ranges.h"

namespace {

// Marks in first whether positions[i] comes for the first time at ply i: a
// game that repeats a position counts once there, for the move it played
// first. A look back along the game is quickest for the few plies most runs
// ask for; a long game (hundreds of plies) is sorted instead.
void MarkFirstArrivals(std::span<const int32_t> positions, std::vector<uint8_t>& first) {
  const std::size_t n = positions.size();
  first.assign(n, 1);
  if (n <= 64) {
    for (std::size_t i = 1; i < n; ++i) {
      first[i] = std::find(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(i), positions[i]) ==
                 positions.begin() + static_cast<std::ptrdiff_t>(i);
    }
    return;
  }
  std::vector<std::pair<int32_t, std::size_t>> byPosition(n);
  for (std::size_t i = 0; i < n; ++i) byPosition[i] = {positions[i], i};
  std::sort(byPosition.begin(), byPosition.end());
  for (std::size_t k = 1; k < n; ++k) {
    if (byPosition[k].first == byPosition[k - 1].first) first[byPosition[k].second] = 0;
  }
}

// The positions game g reached, as logged.
std::span<const int32_t> PositionsOf(const GameArrivals& arrivals, int64_t g) {
  const int64_t first = arrivals.gameStarts[g - 1];
  const int64_t end = arrivals.gameStarts[g];
  // A tree file cut while open reads as zeros: never a span past the log.
  if (first < 0 || end < first || end > static_cast<int64_t>(arrivals.logged.size())) return {};
  return {arrivals.logged.data() + first, static_cast<std::size_t>(end - first)};
}

// Runs body(position, to) for each first arrival of game g, in ply order;
// to is where its next move went, 0 where it ended there.
template <class Body>
void ForEachFirstArrival(const GameArrivals& arrivals, int64_t g, std::vector<uint8_t>& first, const Body& body) {
  const std::span<const int32_t> positions = PositionsOf(arrivals, g);
  MarkFirstArrivals(positions, first);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (first[i] != 0) body(positions[i], i + 1 < positions.size() ? positions[i + 1] : 0);
  }
}

}  // namespace

GameArrivals& Arrivals() {
  static GameArrivals arrivals;
  return arrivals;
}

void PrepareArrivals(GameArrivals& arrivals, int64_t games, int32_t plies) {
  arrivals = GameArrivals{};
  arrivals.logged.reserve(static_cast<std::size_t>(games * (plies + 1)));
  arrivals.gameStarts.reserve(static_cast<std::size_t>(games + 1));
}

void ReleaseArrivals(GameArrivals& arrivals) { arrivals = GameArrivals{}; }

void LogArrivals(GameArrivals& arrivals, std::span<const int32_t> positions) {
  const std::size_t at = arrivals.logged.size();
  arrivals.logged.resize(at + positions.size());
  std::copy(positions.begin(), positions.end(), arrivals.logged.begin() + at);
  arrivals.gameStarts.push_back(static_cast<int64_t>(arrivals.logged.size()));
}

void LogBatchArrivals(GameArrivals& arrivals, std::span<const int64_t> firstSlots,
                      std::span<const int32_t> numbers) {
  const auto games = static_cast<int64_t>(firstSlots.size()) - 1;
  if (games <= 0) return;
  const int64_t at = static_cast<int64_t>(arrivals.logged.size());
  // The threads would otherwise fault in the same fresh pages at once.
  GrowOnPopulatedPages(arrivals.logged, static_cast<std::size_t>(at + firstSlots.back()));
  ForEachRange(0, firstSlots.back(), [&](int64_t lo, int64_t hi) {
    std::copy(numbers.begin() + lo, numbers.begin() + hi, arrivals.logged.begin() + at + lo);
  });
  for (int64_t k = 1; k <= games; ++k) arrivals.gameStarts.push_back(at + firstSlots[k]);
}

void GroupArrivals(GameArrivals& arrivals, int32_t positions) {
  const auto games = static_cast<int64_t>(arrivals.gameStarts.size()) - 1;
  // Each position's count, then where its arrivals begin; on every core.
  std::vector<int64_t> start(static_cast<std::size_t>(positions) + 2, 0);
  ForEachRange(1, games + 1, [&](int64_t lo, int64_t hi) {
    std::vector<uint8_t> first;
    for (int64_t g = lo; g < hi; ++g) {
      ForEachFirstArrival(arrivals, g, first, [&](int32_t from, int32_t) {
        std::atomic_ref<int64_t>(start[static_cast<std::size_t>(from)]).fetch_add(1, std::memory_order_relaxed);
      });
    }
  });
  const int64_t n = SumsBefore(start.data(), static_cast<int64_t>(start.size()));
  // Each arrival takes the next place of its position, which moves each
  // start to where the next position's arrivals begin.
  std::vector<GameArrival> byPosition(static_cast<std::size_t>(n));
  ForEachRange(1, games + 1, [&](int64_t lo, int64_t hi) {
    std::vector<uint8_t> first;
    for (int64_t g = lo; g < hi; ++g) {
      ForEachFirstArrival(arrivals, g, first, [&](int32_t from, int32_t to) {
        const int64_t at = std::atomic_ref<int64_t>(start[static_cast<std::size_t>(from)]).fetch_add(1, std::memory_order_relaxed);
        byPosition[static_cast<std::size_t>(at)] = GameArrival{static_cast<int32_t>(g), to};
      });
    }
  });
  std::copy_backward(start.begin(), start.end() - 1, start.end());
  start[0] = 0;
  // The threads took places in any order: each position's games in game
  // order again, the same on any number of threads.
  ForEachRange(1, positions + 1, [&](int64_t lo, int64_t hi) {
    for (int64_t p = lo; p < hi; ++p) {
      const auto first = byPosition.begin() + start[p];
      const auto last = byPosition.begin() + start[p + 1];
      auto byGame = [](const GameArrival& a, const GameArrival& b) { return a.game < b.game; };
      if (!std::is_sorted(first, last, byGame)) std::sort(first, last, byGame);
    }
  });
  arrivals.logged.Release();
  arrivals.gameStarts.Release();
  arrivals.start = std::move(start);
  arrivals.byPosition = std::move(byPosition);
}

std::vector<GameArrival> ArrivalsAt(const GameArrivals& arrivals, int32_t position) {
  if (!arrivals.start.empty()) {
    if (position <= 0 || static_cast<std::size_t>(position) + 1 >= arrivals.start.size()) return {};
    return {arrivals.byPosition.begin() + arrivals.start[position],
            arrivals.byPosition.begin() + arrivals.start[position + 1]};
  }
  // Each range of games looks through its own arrivals; the ranges follow
  // one another, so the games come in order.
  const auto games = static_cast<int64_t>(arrivals.gameStarts.size()) - 1;
  const int parts = std::max(1, std::min<int>(WorkerThreads(), static_cast<int>(games / 4096)));
  std::vector<std::vector<GameArrival>> found(static_cast<std::size_t>(parts));
  OnParts(parts, [&](int part) {
    for (int64_t g = 1 + games * part / parts; g <= games * (part + 1) / parts; ++g) {
      // A game's first arrival at the position is where it stands there first.
      const std::span<const int32_t> reached = PositionsOf(arrivals, g);
      const auto at = std::find(reached.begin(), reached.end(), position);
      if (at == reached.end()) continue;
      found[part].push_back(GameArrival{static_cast<int32_t>(g), at + 1 == reached.end() ? 0 : *(at + 1)});
    }
  });
  std::vector<GameArrival> all;
  for (const std::vector<GameArrival>& part : found) all.insert(all.end(), part.begin(), part.end());
  return all;
}
