#include "tree/rating_table.h"

#include <algorithm>
#include <vector>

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

static int64_t GamesThrough(const PositionRecord& r) { return r.whiteWins + r.draws + r.blackWins; }

void BackSolve(PositionTable& positions, TransitionTable& transitions, int32_t count, int16_t minimumGames,
               RatingTable& ratings) {
  std::vector<Transition>& records = transitions.records;
  std::vector<PositionIndexEntry>& index = positions.index;
  // Cycle handling leaves the table sorted by numbers: a copy of it puts
  // that order back at the end sooner than a second sort.
  const bool restore = SortedByNumbers(transitions, 1, count);
  std::vector<Transition> byNumbers;
  if (restore) byNumbers.assign(records.begin() + 1, records.begin() + count + 1);
  transitions.order = SortOrder::ByOrderNumbers;
  SortTransitions(transitions, 1, count);

  // From the ends of the lines back: every successor is final before its
  // predecessors are reached.
  for (int t = count; t >= 1; --t) {
    PositionRecord& a = LocateRecord(positions, records[t].from);
    const PositionRecord& b = LocateRecord(positions, records[t].to);
    a.whiteWins = SaturatedSum(positions.limits, a.whiteWins, b.whiteWins);
    a.draws = SaturatedSum(positions.limits, a.draws, b.draws);
    a.blackWins = SaturatedSum(positions.limits, a.blackWins, b.blackWins);
  }

  for (int t = 1; t <= count; ++t) {
    index[records[t].to].order = index[records[t].from].order + 1;
  }

  const int32_t positionCount = static_cast<int32_t>(index.size() - 1);
  ratings.entries.assign(positionCount + 1, Rating{});
  for (int32_t k = 1; k <= positionCount; ++k) {
    if (GamesThrough(LocateRecord(positions, k)) < minimumGames) continue;
    ratings.entries[k].state = Frontier;
    ratings.entries[k].rating = index[k].order % 2 == 0 ? kMinimumStart : kMaximumStart;
  }

  for (int t = count; t >= 1; --t) {
    Rating& a = ratings.entries[records[t].from];
    Rating& b = ratings.entries[records[t].to];
    double offered = kNoOffer;
    if (b.state == Frontier) {
      const PositionRecord& r = LocateRecord(positions, records[t].to);
      b.rating = RatePosition(r.whiteWins, r.draws, r.blackWins, minimumGames);
      offered = b.rating;
      a.state = FromSuccessors;
    } else if (b.state == FromSuccessors) {
      offered = b.rating;
      a.state = FromSuccessors;
    }
    if (offered < kIgnoredOffer && a.state == FromSuccessors) {
      a.rating = Combine(index[records[t].from].order, a.rating, offered);
    }
  }
  for (int32_t k = 1; k <= positionCount; ++k) {
    if (ratings.entries[k].state == TooFewGames) ratings.entries[k].rating = kNoRating;
  }

  transitions.order = SortOrder::ByNumbers;
  if (restore) {
    std::copy(byNumbers.begin(), byNumbers.end(), records.begin() + 1);
  } else {
    SortTransitions(transitions, 1, count);
  }
  IndexMovesByOrder(transitions, count);
}
