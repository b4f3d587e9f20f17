#pragma once
// Back-solving: carries the game results from the ends of the lines back to
// the starting position, gives each position its depth and a rating.
#include <cstdint>
#include <vector>

#include "support/mappable_table.h"
#include "tree/parallel_ranges.h"
#include "tree/position_table.h"
#include "tree/transition_table.h"

// Rating of a position with fewer games than the minimum (shown blank).
constexpr double kNoRating = -77.77;
// Start values of a qualified position: minimum taken against the first,
// maximum against the second.
constexpr double kMinimumStart = 99.99;
constexpr double kMaximumStart = -99.99;
// Offered by a successor without rating; any offer of kIgnoredOffer or more is ignored.
constexpr double kNoOffer = 88.88;
constexpr double kIgnoredOffer = 88.0;

// Plain, so that a table of them is made without writing each entry. What
// the walks tell of a position on their way stays with them: a table of
// ratings costs its values only.
struct Rating {
  double rating;
};

// The results carried back to a position along every path that leads on
// from it, as the candidate table shows them; the position's record keeps
// the results of the games that ended there.
struct PathTally {
  int64_t whiteWins;
  int64_t draws;
  int64_t blackWins;
};

struct RatingTable {
  // Entry k for position number k; entry 0 is unused.
  MappableTable<Rating, UnfilledAllocator<Rating>> entries;
  MappableTable<PathTally, UnfilledAllocator<PathTally>> paths;
};

// The one table of the run.
RatingTable& Ratings();

// The frontier formula: the results rescaled to minimumGames games.
double RatePosition(int64_t whiteWins, int64_t draws, int64_t blackWins, int16_t minimumGames);
// Odd depth (White to move) keeps the higher, even depth the lower value.
double Combine(int32_t depth, double current, double offered);

// Carries the results back into the path tallies, writes depths into the order words of the index and
// fills ratings; leaves the transitions 1..count sorted by numbers and
// grouped by from-order for MovesLeaving.
void BackSolve(PositionTable& positions, TransitionTable& transitions, int32_t count, int16_t minimumGames,
               RatingTable& ratings);
void ReleaseRatings(RatingTable& ratings);
