#include "tree/parallel_replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "games/annotation_removal.h"
#include "tree/batch_merge.h"
#include "tree/tree_counts.h"
#include "tree_fixture.h"

namespace {

// Everything the merge decides: numbers, first games, tallies, pairs, texts.
struct Snapshot {
  // Position number k at [k - 1].
  std::vector<std::tuple<PackedCells, uint8_t, int32_t, int64_t, int64_t, int64_t, int64_t>> positions;
  std::vector<std::tuple<int32_t, int32_t, int32_t>> transitions;
  std::vector<std::string> texts;
  std::string stop;
  int32_t merged = 0;
  bool unknownResults = false;
  bool operator==(const Snapshot&) const = default;
};

void TakeSnapshot(Snapshot& s) {
  for (const PositionRecord& r : Positions().records) {
    s.positions.emplace_back(r.board, r.sideFlag, r.firstGame, r.occurrences, r.whiteWins, r.draws,
                             r.blackWins);
  }
  // A full table counts the transition it could not store.
  const auto stored = std::min<std::size_t>(Counts().transitions, Transitions().records.size() - 1);
  for (std::size_t t = 1; t <= stored; ++t) {
    const Transition& tr = Transitions().records[t];
    s.transitions.emplace_back(tr.from, tr.to, tr.move);
  }
  for (int32_t k = 1; k <= Counts().uniqueTextMoves; ++k) s.texts.emplace_back(TextOf(Transitions().texts[k]));
  s.unknownResults = Counts().unknownResultsSeen;
}

Snapshot BuildWith(int threads, int32_t batchGames, int16_t plies) {
  StartFreshRun();
  Snapshot s;
  auto replay = [plies](ReplayWork& work, int32_t g, GameReplay& out) { ReplayGame(work, GameAt(g), plies, out); };
  auto merge = [&s](int32_t g, const GameReplay& out) {
    ++s.merged;
    return MergeGame(Positions(), Transitions(), out, g);
  };
  s.stop = ReplayAndMerge(Games().count, plies, threads, Positions().hash, replay, merge, batchGames);
  TakeSnapshot(s);
  return s;
}

// Tables without limits: game by game when threads is 0, else a batch at a
// time on threads threads.
Snapshot BuildUnlimited(int threads, int32_t batchGames, int16_t plies, PositionHash hash) {
  Counts() = TreeCounts{};
  PreparePositions(Positions(), kLargeLimits);
  PrepareTransitions(Transitions(), kLargeLimits);
  Positions().hash = hash;
  Snapshot s;
  auto replay = [plies](ReplayWork& work, int32_t g, GameReplay& out) { ReplayGame(work, GameAt(g), plies, out); };
  if (threads == 0) {
    auto merge = [&s](int32_t g, const GameReplay& out) {
      ++s.merged;
      return MergeGame(Positions(), Transitions(), out, g);
    };
    s.stop = ReplayAndMerge(Games().count, plies, 1, hash, replay, merge, batchGames);
  } else {
    BatchMerge work;
    auto merge = [&](int32_t first, int32_t count, const std::vector<GameReplay>& out) {
      std::vector<const GameReplay*> replays;
      std::vector<int32_t> games;
      for (int32_t i = 0; i < count; ++i) {
        replays.push_back(&out[i]);
        games.push_back(first + i);
      }
      s.merged += count;
      MergeBatch(Positions(), Transitions(), replays, games, threads, work);
    };
    ReplayAndMergeBatches(Games().count, plies, threads, Positions(), Transitions(), replay, merge, batchGames);
  }
  TakeSnapshot(s);
  return s;
}

// Few hash values: most positions share a shard and a check with others.
uint64_t CrowdedHash(const PackedCells& board, uint8_t sideFlag) { return HashPosition(board, sideFlag) & 0x30000000fULL; }

TEST(ReplayAndMerge, SameTablesWhateverTheThreads) {
  LoadCollection(DataFile("Capablanca.pgn"));
  RemoveAnnotations();
  for (int16_t plies : {10, 40}) {
    const Snapshot one = BuildWith(1, kGamesPerBatch, plies);
    ASSERT_GT(one.positions.size(), 1000u);
    for (auto [threads, batch] : {std::pair{2, 7}, {3, 64}, {16, 50}, {8, kGamesPerBatch}}) {
      EXPECT_TRUE(BuildWith(threads, batch, plies) == one) << threads << " threads, batches of " << batch;
    }
  }
}

TEST(ReplayAndMerge, BatchesOnAnyThreadsNumberAsGameByGame) {
  // Positions, counts, first games, transitions and texts as one game after
  // the other enters them, also when positions crowd into few shards, and
  // when a position or pair first met in a batch comes again in it.
  LoadCollection(DataFile("Capablanca.pgn"));
  RemoveAnnotations();
  GameAt(4).result = GameResult::Unknown;
  for (PositionHash hash : {PositionHash{HashPosition}, PositionHash{CrowdedHash}}) {
    for (int16_t plies : {10, 40}) {
      const Snapshot one = BuildUnlimited(0, kGamesPerBatch, plies, hash);
      ASSERT_GT(one.positions.size(), 1000u);
      ASSERT_TRUE(one.unknownResults);
      for (auto [threads, batch] : {std::pair{1, 5}, {2, 7}, {3, 64}, {16, 50}, {8, kGamesPerBatch}}) {
        EXPECT_TRUE(BuildUnlimited(threads, batch, plies, hash) == one) << threads << " threads, batches of " << batch;
      }
    }
  }
}

TEST(ReplayAndMerge, AnUnknownResultAtAPositionKnownBeforeItsBatchIsTold) {
  // The replay counts the positions it finds in the tables itself: the one
  // unknown result is that of the last game, a repeat of the first.
  LoadCollection(DataFile("Capablanca.pgn"));
  RemoveAnnotations();
  for (int32_t g = 1; g <= Games().count; ++g) {
    if (GameAt(g).result == GameResult::Unknown) GameAt(g).result = GameResult::Draw;
  }
  GameAt(Games().count) = GameAt(1);
  GameAt(Games().count).result = GameResult::Unknown;
  const Snapshot one = BuildUnlimited(0, kGamesPerBatch, 10, HashPosition);
  ASSERT_TRUE(one.unknownResults);
  for (auto [threads, batch] : {std::pair{1, 50}, {4, 64}}) {
    EXPECT_TRUE(BuildUnlimited(threads, batch, 10, HashPosition) == one) << threads << " threads, batches of " << batch;
  }
}

TEST(ReplayAndMerge, StopsAtTheGameWhoseMergeFails) {
  // Every game after a bad one is replayed ahead, none merged.
  LoadCollection(WriteTempGames("stop.pgn", "1.e4 e5 1-0\n\n1.d4 Ke5 0-1\n\n1.c4 c5 1/2-1/2\n"));
  for (int threads : {1, 4}) {
    const Snapshot s = BuildWith(threads, 1, 4);
    EXPECT_EQ(s.stop, "Bad move: Ke5") << threads;
    EXPECT_EQ(s.merged, 2) << threads;
    // The bad game still entered the positions before its bad move.
    EXPECT_EQ(s.positions.size(), 4u) << threads;
  }
}

}  // namespace
