#pragma once
// The games that reached each position, each game once: at its first
// arrival there within the plies, with the position its next move reached,
// or none where its replay ended. This is what players read in an
// explorer, games and results per move, beside the paths of the candidate
// table; the figures come from the games' own results and tags.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "support/mappable_table.h"
#include "tree/parallel_ranges.h"

struct GameArrival {
  int32_t game = 0;  // number among the games entered
  int32_t to = 0;    // the position its next move reached; 0: it ended there
  bool operator==(const GameArrival&) const = default;
};

struct GameArrivals {
  // While the games are entered, in the order of their numbers: the
  // positions each game reached, [0] its start, one a ply, game g's at
  // [gameStarts[g - 1], gameStarts[g]). Its first arrivals are found there
  // when they are asked for: the log costs a number a ply.
  MappableTable<int32_t, UnfilledAllocator<int32_t>> logged;
  MappableTable<int64_t, UnfilledAllocator<int64_t>> gameStarts{0};
  // Once grouped (the log is then given back): position p's arrivals at
  // [start[p], start[p + 1]) of byPosition, in game order.
  std::vector<int64_t> start;
  std::vector<GameArrival> byPosition;
};

// The one log of the run.
GameArrivals& Arrivals();
// Empties the log for a run of games games of at most plies plies each,
// with room for all their arrivals (address space until written).
void PrepareArrivals(GameArrivals& arrivals, int64_t games = 0, int32_t plies = 0);
void ReleaseArrivals(GameArrivals& arrivals);

// Logs the positions that game number game (the next one) reached, [0]
// its start, one a ply.
void LogArrivals(GameArrivals& arrivals, std::span<const int32_t> positions);
// The same for a batch of games entered together: game k's positions are
// [firstSlots[k], firstSlots[k + 1]) of numbers, from firstSlots[0] = 0.
void LogBatchArrivals(GameArrivals& arrivals, std::span<const int64_t> firstSlots,
                      std::span<const int32_t> numbers);
// Groups the log by position, for a walk that asks for the games of many
// positions (the exports); positions are numbered 1..positions. Until then
// each question reads the whole log, which the browser's few can afford,
// and the log costs no second copy.
void GroupArrivals(GameArrivals& arrivals, int32_t positions);
// The games that reached position p, in game order.
std::vector<GameArrival> ArrivalsAt(const GameArrivals& arrivals, int32_t position);
