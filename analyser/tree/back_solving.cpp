#include "tree/rating_table.h"

#include "tree/parallel_ranges.h"

RatingTable& Ratings() {
  static RatingTable table;
  return table;
}

void ReleaseRatings(RatingTable& ratings) {
  ratings.entries.clear();
  ratings.entries.shrink_to_fit();
}

double RatePosition(int64_t whiteWins, int64_t draws, int64_t blackWins, int16_t minimumGames) {
  // The branches compare the counts themselves: the rescaled reals of a
  // draw count equal to the margin (D = |W - B|) may round either way.
  const double scale = minimumGames / static_cast<double>(whiteWins + draws + blackWins);
  const double w = scale * static_cast<double>(whiteWins);
  const double d = scale * static_cast<double>(draws);
  const double b = scale * static_cast<double>(blackWins);
  const double x = w - b;
  double r;
  if (whiteWins >= blackWins) {
    if (draws > whiteWins - blackWins) {
      r = (x - 0.5 * x) - 0.125 * (d - w);
      if (r < 0) r = 0;
    } else {
      r = x - 0.5 * d;
    }
  } else {
    // Not the mirror of the White side: a Black margin is enlarged by half.
    if (draws > blackWins - whiteWins) {
      r = (x + 0.5 * x) + 0.125 * (d - b);
      if (r > 0) r = 0;
    } else {
      r = x + 0.5 * d;
    }
  }
  return r;
}

double Combine(int32_t depth, double current, double offered) {
  if (depth % 2 != 0) return offered > current ? offered : current;
  return offered < current ? offered : current;
}

namespace {

// The results of a position, apart from its record: the walks below touch
// these and not the whole records.
struct Tally {
  int64_t whiteWins;
  int64_t draws;
  int64_t blackWins;
};

// The walks reach successors far apart in the tables: the one a few
// transitions ahead is asked for while this one is done.
constexpr std::size_t kAhead = 16;

int64_t GamesThrough(const Tally& r) { return r.whiteWins + r.draws + r.blackWins; }

}  // namespace

// The transitions are walked grouped by the order numbers of their from,
// which cycle handling made rise along every transition: from the last
// group back, every position's successors are final before the position
// itself is reached. The table itself stays sorted by numbers.
void BackSolve(PositionTable& positions, TransitionTable& transitions, int32_t count, int16_t minimumGames,
               RatingTable& ratings) {
  const std::vector<Transition>& records = transitions.records;
  std::vector<PositionIndexEntry>& index = positions.index;
  const TableLimits& limits = positions.limits;
  const int32_t positionCount = static_cast<int32_t>(index.size() - 1);
  IndexMovesByOrder(transitions, count);
  const ParallelTable<int32_t>& walk = transitions.byFromOrder;

  ParallelTable<Tally> tallies(static_cast<std::size_t>(positionCount) + 1);
  ForEachRange(1, positionCount + 1, [&](int64_t first, int64_t last) {
    for (int64_t k = first; k < last; ++k) {
      const PositionRecord& r = positions.records[k - 1];
      tallies[k] = {r.whiteWins, r.draws, r.blackWins};
    }
  });
  for (std::size_t s = walk.size(); s-- > 0;) {
    if (s >= kAhead) __builtin_prefetch(&tallies[records[walk[s - kAhead]].to]);
    Tally& a = tallies[records[walk[s]].from];
    const Tally& b = tallies[records[walk[s]].to];
    a.whiteWins = SaturatedSum(limits, a.whiteWins, b.whiteWins);
    a.draws = SaturatedSum(limits, a.draws, b.draws);
    a.blackWins = SaturatedSum(limits, a.blackWins, b.blackWins);
  }
  ForEachRange(1, positionCount + 1, [&](int64_t first, int64_t last) {
    for (int64_t k = first; k < last; ++k) {
      PositionRecord& r = positions.records[k - 1];
      r.whiteWins = tallies[k].whiteWins;
      r.draws = tallies[k].draws;
      r.blackWins = tallies[k].blackWins;
    }
  });

  for (std::size_t s = 0; s < walk.size(); ++s) {
    if (s + kAhead < walk.size()) __builtin_prefetch(&index[records[walk[s + kAhead]].to]);
    const Transition& tr = records[walk[s]];
    index[tr.to].order = index[tr.from].order + 1;
  }

  ratings.entries = FilledTable(static_cast<std::size_t>(positionCount) + 1, Rating{});
  ForEachRange(1, positionCount + 1, [&](int64_t first, int64_t last) {
    for (int64_t k = first; k < last; ++k) {
      if (GamesThrough(tallies[k]) < minimumGames) continue;
      ratings.entries[k].state = Frontier;
      ratings.entries[k].rating = index[k].order % 2 == 0 ? kMinimumStart : kMaximumStart;
    }
  });
  for (std::size_t s = walk.size(); s-- > 0;) {
    if (s >= kAhead) __builtin_prefetch(&ratings.entries[records[walk[s - kAhead]].to]);
    const Transition& tr = records[walk[s]];
    Rating& a = ratings.entries[tr.from];
    Rating& b = ratings.entries[tr.to];
    double offered = kNoOffer;
    if (b.state == Frontier) {
      const Tally& r = tallies[tr.to];
      b.rating = RatePosition(r.whiteWins, r.draws, r.blackWins, minimumGames);
      offered = b.rating;
      a.state = FromSuccessors;
    } else if (b.state == FromSuccessors) {
      offered = b.rating;
      a.state = FromSuccessors;
    }
    if (offered < kIgnoredOffer && a.state == FromSuccessors) {
      a.rating = Combine(index[tr.from].order, a.rating, offered);
    }
  }
  ForEachRange(1, positionCount + 1, [&](int64_t first, int64_t last) {
    for (int64_t k = first; k < last; ++k) {
      if (ratings.entries[k].state == TooFewGames) ratings.entries[k].rating = kNoRating;
    }
  });
}
