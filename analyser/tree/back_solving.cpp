#include "tree/rating_table.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "tree/parallel_ranges.h"

RatingTable& Ratings() {
  static RatingTable table;
  return table;
}

void ReleaseRatings(RatingTable& ratings) {
  ratings.entries.Release();
  ratings.paths.Release();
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

using Tally = PathTally;
using Tallies = decltype(RatingTable::paths);

// Where a walk back stands with a position: too few games through it to be
// rated, rated from its own results, or rated from those it leads to.
enum RatingState : uint8_t { TooFewGames = 0, Frontier = 1, FromSuccessors = 2 };
using RatingStates = ParallelTable<uint8_t>;

// The ratings of a walk back, 0 each, and the states it keeps beside them.
RatingStates StartRatings(RatingTable& ratings, std::size_t entries) {
  ratings.entries = FilledTable(entries, Rating{0.0});
  return FilledTable<uint8_t>(entries, TooFewGames);
}

// A position with too few games through it is shown unrated.
void BlankUnrated(const RatingStates& states, RatingTable& ratings) {
  ForEachRange(1, static_cast<int64_t>(states.size()), [&](int64_t first, int64_t last) {
    for (int64_t k = first; k < last; ++k) {
      if (states[k] == TooFewGames) ratings.entries[k].rating = kNoRating;
    }
  });
}

// Settles the positions of order numbers [lowest, highest] on every core,
// in the order the walk takes them. Blocks of numbers are handed out in
// that order; in each, a position whose neighbours are not settled yet is
// put off to the end of the block, by when those of blocks handed out
// before mostly are, and is then waited for. The block handed out first
// among those not settled waits for none, so no wait lasts for ever; and a
// position is settled the same whenever it is. ready(o, wait) tells
// whether what o depends on is settled, waiting for it if asked to.
template <class Ready, class Settle>
void SettleInWalkOrder(int32_t lowest, int32_t highest, bool downwards, const Ready& ready, const Settle& settle) {
  ForEachBlock(lowest, int64_t{highest} + 1, downwards, [&](int64_t first, int64_t last) {
    std::vector<int32_t> putOff;
    for (int64_t i = 0; i < last - first; ++i) {
      const auto o = static_cast<int32_t>(downwards ? last - 1 - i : first + i);
      if (ready(o, false)) {
        settle(o);
      } else {
        putOff.push_back(o);
      }
    }
    for (const int32_t o : putOff) {
      ready(o, true);
      settle(o);
    }
  });
}

// An entry that another thread settles by writing it once, not 0: its
// value, 0 while it is not settled, or once it is when wait is set.
template <class T>
T SettledValue(T& entry, bool wait) {
  std::atomic_ref<T> value(entry);
  T now = value.load(std::memory_order_acquire);
  while (wait && now == 0) {
    std::this_thread::yield();
    now = value.load(std::memory_order_acquire);
  }
  return now;
}

template <class T>
void Settle(T& entry, T value) {
  std::atomic_ref<T>(entry).store(value, std::memory_order_release);
}

// Marks of the positions settled, for other threads to wait for.
class SettledMarks {
 public:
  explicit SettledMarks(std::size_t entries) : marks_(FilledTable<uint8_t>(entries, 0)) {}
  void Mark(int32_t k) { Settle<uint8_t>(marks_[k], 1); }
  // Marked, or once marked when wait is set.
  bool Settled(int32_t k, bool wait) { return SettledValue(marks_[k], wait) != 0; }

 private:
  ParallelTable<uint8_t> marks_;
};

int64_t GamesThrough(const Tally& r) { return r.whiteWins + r.draws + r.blackWins; }

// The transitions one at a time, as the walks take them: results from the
// last from-order group back, then depths up from the first, then ratings
// back again.
void WalkTransitions(PositionTable& positions, const TransitionTable& transitions, Tallies& tallies,
                     int16_t minimumGames, RatingTable& ratings) {
  const auto& records = transitions.records;
  const auto& walk = transitions.byFromOrder;
  auto& index = positions.index;
  for (std::size_t s = walk.size(); s-- > 0;) {
    Tally& a = tallies[records[walk[s]].from];
    const Tally& b = tallies[records[walk[s]].to];
    a.whiteWins = SaturatedSum(positions.limits, a.whiteWins, b.whiteWins);
    a.draws = SaturatedSum(positions.limits, a.draws, b.draws);
    a.blackWins = SaturatedSum(positions.limits, a.blackWins, b.blackWins);
  }
  for (const int32_t t : walk) index[records[t].to].order = index[records[t].from].order + 1;
  RatingStates states = StartRatings(ratings, tallies.size());
  for (std::size_t k = 1; k < tallies.size(); ++k) {
    if (GamesThrough(tallies[k]) < minimumGames) continue;
    states[k] = Frontier;
    ratings.entries[k].rating = index[k].order % 2 == 0 ? kMinimumStart : kMaximumStart;
  }
  for (std::size_t s = walk.size(); s-- > 0;) {
    const Transition& tr = records[walk[s]];
    Rating& a = ratings.entries[tr.from];
    Rating& b = ratings.entries[tr.to];
    uint8_t& aState = states[tr.from];
    const uint8_t bState = states[tr.to];
    double offered = kNoOffer;
    if (bState == Frontier) {
      const Tally& r = tallies[tr.to];
      b.rating = RatePosition(r.whiteWins, r.draws, r.blackWins, minimumGames);
      offered = b.rating;
      aState = FromSuccessors;
    } else if (bState == FromSuccessors) {
      offered = b.rating;
      aState = FromSuccessors;
    }
    if (offered < kIgnoredOffer && aState == FromSuccessors) {
      a.rating = Combine(index[tr.from].order, a.rating, offered);
    }
  }
  BlankUnrated(states, ratings);
}

// The same on every core, where each position has an order number of its
// own and every transition climbs them, as cycle handling leaves them when
// it succeeds. Each position is settled from its neighbours once they are.
// First its depth, from the one leading to it with the highest order
// number, the last the walk up would have written. Returns which positions
// anything leads to: all the walk back needs of those order numbers.
ParallelTable<uint8_t> SettleDepths(PositionTable& positions, const TransitionTable& transitions, int32_t count,
                                    const ParallelTable<int32_t>& byOrder) {
  const auto& records = transitions.records;
  auto& index = positions.index;
  const auto entries = byOrder.size();
  const auto highest = static_cast<int32_t>(entries - 1);
  // The walk goes by order numbers, so that the entries of each position
  // lie in the order it takes them: the order number of the position
  // leading to it with the highest one (its leader; 0 where none leads to
  // it), and its depth.
  ParallelTable<int32_t> leaderOf = FilledTable<int32_t>(entries, 0);
  ParallelTable<int32_t> depthOf = FilledTable<int32_t>(entries, 0);
  // The many moves into the end marker, the last position, are taken on
  // each thread on its own and only their highest is written.
  const int32_t endOrder = index[highest].order;
  ForEachRange(1, int64_t{count} + 1, [&](int64_t first, int64_t last) {
    int32_t intoEnd = 0;
    for (int64_t t = first; t < last; ++t) {
      const Transition& tr = records[t];
      if (tr.to == highest) {
        intoEnd = std::max(intoEnd, tr.fromOrder);
      } else {
        RaiseTo(leaderOf[tr.toOrder], tr.fromOrder);
      }
    }
    RaiseTo(leaderOf[endOrder], intoEnd);
  });
  // A depth is 0 until it is settled, and 1 at least: a position that
  // nothing leads to keeps its order number.
  SettleInWalkOrder(
      1, highest, false,
      [&](int32_t o, bool wait) { return leaderOf[o] == 0 || SettledValue(depthOf[leaderOf[o]], wait) != 0; },
      [&](int32_t o) {
        const int32_t leader = leaderOf[o];
        Settle(depthOf[o], leader == 0 ? o : SettledValue(depthOf[leader], false) + 1);
      });
  ParallelTable<uint8_t> ledTo(entries);
  ledTo[0] = 0;
  ForEachRange(1, int64_t{highest} + 1, [&](int64_t first, int64_t last) {
    for (int64_t o = first; o < last; ++o) {
      index[byOrder[o]].order = depthOf[o];
      ledTo[byOrder[o]] = leaderOf[o] != 0 ? 1 : 0;
    }
  });
  return ledTo;
}

// Then its results and rating, from those it leads to, taken in the order
// of the walks back. The depths' tables are gone by now: the ratings take
// their room.
void SettleResults(PositionTable& positions, const TransitionTable& transitions, const ParallelTable<int32_t>& byOrder,
                   const ParallelTable<uint8_t>& ledTo, Tallies& tallies, int16_t minimumGames, RatingTable& ratings) {
  const auto& records = transitions.records;
  const auto& index = positions.index;
  const auto entries = byOrder.size();
  const auto highest = static_cast<int32_t>(entries - 1);
  RatingStates states = StartRatings(ratings, entries);
  SettledMarks resultsSettled(entries);
  const auto movesSettled = [&](int32_t o, bool wait) {
    for (const int32_t t : MovesLeaving(transitions, o)) {
      if (!resultsSettled.Settled(records[t].to, wait)) return false;
    }
    return true;
  };
  SettleInWalkOrder(1, highest, true, movesSettled, [&](int32_t o) {
    const int32_t k = byOrder[o];
    const RecordSpan moves = MovesLeaving(transitions, o);
    Tally& a = tallies[k];
    for (const int32_t* t = moves.last; t != moves.first;) {
      const Tally& b = tallies[records[*--t].to];
      a.whiteWins = SaturatedSum(positions.limits, a.whiteWins, b.whiteWins);
      a.draws = SaturatedSum(positions.limits, a.draws, b.draws);
      a.blackWins = SaturatedSum(positions.limits, a.blackWins, b.blackWins);
    }
    Rating& rating = ratings.entries[k];
    uint8_t& state = states[k];
    if (GamesThrough(a) >= minimumGames) {
      state = Frontier;
      rating.rating = index[k].order % 2 == 0 ? kMinimumStart : kMaximumStart;
    }
    for (const int32_t* t = moves.last; t != moves.first;) {
      const int32_t to = records[*--t].to;
      if (states[to] == TooFewGames) continue;
      state = FromSuccessors;
      const double offered = ratings.entries[to].rating;
      if (offered < kIgnoredOffer) rating.rating = Combine(index[k].order, rating.rating, offered);
    }
    // A position left at the frontier offers its own rating to those that lead to it.
    if (state == Frontier && ledTo[k] != 0) {
      rating.rating = RatePosition(a.whiteWins, a.draws, a.blackWins, minimumGames);
    }
    resultsSettled.Mark(k);
  });
  BlankUnrated(states, ratings);
}

}  // namespace

void BackSolve(PositionTable& positions, TransitionTable& transitions, int32_t count, int16_t minimumGames,
               RatingTable& ratings) {
  const auto& records = transitions.records;
  const auto& index = positions.index;
  const int32_t positionCount = static_cast<int32_t>(index.size() - 1);
  const auto entries = static_cast<std::size_t>(positionCount) + 1;
  IndexMovesByOrder(transitions, count);

  // The position with order number o at o, and the results of each.
  ParallelTable<int32_t> byOrder = FilledTable<int32_t>(entries, 0);
  // The walks below touch the tallies and not the whole records.
  ratings.paths = ParallelTable<Tally>(entries);
  Tallies& tallies = ratings.paths;
  tallies[0] = Tally{0, 0, 0};
  std::atomic<bool> climbing = static_cast<int64_t>(transitions.byFromOrder.size()) == count;
  ForEachRange(1, positionCount + 1, [&](int64_t first, int64_t last) {
    for (int64_t k = first; k < last; ++k) {
      const int32_t o = index[k].order;
      const bool own = o >= 1 && o <= positionCount &&
                       std::atomic_ref<int32_t>(byOrder[o]).exchange(static_cast<int32_t>(k), std::memory_order_relaxed) == 0;
      if (!own) climbing.store(false, std::memory_order_relaxed);
      const PositionRecord& r = positions.records[k - 1];
      const TableLimits& limits = positions.limits;
      tallies[k] = {LoadCount(limits, r.whiteWins), LoadCount(limits, r.draws), LoadCount(limits, r.blackWins)};
    }
  });
  ForEachRange(1, int64_t{count} + 1, [&](int64_t first, int64_t last) {
    for (int64_t t = first; t < last; ++t) {
      if (records[t].fromOrder >= records[t].toOrder) climbing.store(false, std::memory_order_relaxed);
    }
  });
  if (climbing) {
    const ParallelTable<uint8_t> ledTo = SettleDepths(positions, transitions, count, byOrder);
    SettleResults(positions, transitions, byOrder, ledTo, tallies, minimumGames, ratings);
  } else {
    WalkTransitions(positions, transitions, tallies, minimumGames, ratings);
  }
}
