#include "tree/parallel_replay.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "support/worker_threads.h"

namespace {

constexpr int32_t kGamesPerTake = 32;

struct Batch {
  int32_t first = 1;  // game of out[0]
  int32_t count = 0;
  std::vector<GameReplay> out;
  ReplayRoom room;  // of out[i] at i times the plies a replay may reach
};

// Replays the games of batch on the first workers of works, each taking a
// few at a time.
void ReplayBatch(std::vector<std::unique_ptr<ReplayWork>>& works, Batch& batch, const ReplayStep& replay,
                 int workers) {
  std::atomic<int32_t> next{0};
  OnParts(workers, [&](int t) {
    for (int32_t from; (from = next.fetch_add(kGamesPerTake)) < batch.count;) {
      const int32_t to = std::min(batch.count, from + kGamesPerTake);
      for (int32_t i = from; i < to; ++i) replay(*works[t], batch.first + i, batch.out[i]);
    }
  });
}

// Looks up the replays of batch in the tables of works, on all of them.
void LookUpBatch(std::vector<std::unique_ptr<ReplayWork>>& works, Batch& batch) {
  std::atomic<int32_t> next{0};
  OnParts(static_cast<int>(works.size()), [&](int t) {
    for (int32_t from; (from = next.fetch_add(kGamesPerTake)) < batch.count;) {
      const int32_t to = std::min(batch.count, from + kGamesPerTake);
      for (int32_t i = from; i < to; ++i) LookUpReplay(*works[t], batch.out[i]);
    }
    FinishLookUps(*works[t]);
  });
}

}  // namespace

int ReplayThreads(int32_t games) {
  // A thread started for a handful of games costs more than it replays.
  const int32_t takes = std::max<int32_t>(1, games / kGamesPerTake);
  return static_cast<int>(std::min<int32_t>(WorkerThreads(), takes));
}

namespace {

// Replays batches of games on threads workers and hands each to merge in
// order of its games; stops at the first text merge returns that is not
// empty, and returns it. Where model names tables, each batch is looked up
// in them once the batches before it are merged.
std::string ReplayInBatches(int32_t count, int16_t plies, int threads, const ReplayWork& model,
                            const ReplayStep& replay, const std::function<std::string(const Batch& batch)>& merge,
                            int32_t batchGames) {
  const bool looksUp = model.positions != nullptr;
  std::vector<std::unique_ptr<ReplayWork>> playing, looking;
  for (int t = 0; t < threads; ++t) {
    playing.push_back(std::make_unique<ReplayWork>());
    playing.back()->hash = model.hash;
    if (!looksUp) continue;
    looking.push_back(std::make_unique<ReplayWork>());
    looking.back()->positions = model.positions;
    looking.back()->transitions = model.transitions;
  }
  const auto stride = static_cast<std::size_t>(plies) + 1;
  // Long games take fewer to a batch, so that a batch's room stays the size
  // of kPliesPerBatch.
  batchGames = std::max<int32_t>(1, std::min<int64_t>(batchGames, kPliesPerBatch / static_cast<int64_t>(stride)));
  auto fill = [&](Batch& batch, int32_t first, int32_t games) {
    batch.first = first;
    batch.count = std::max(0, std::min(games, count - first + 1));
    if (static_cast<int32_t>(batch.out.size()) < batch.count) batch.out.resize(batch.count);
    batch.room.Reserve(stride * static_cast<std::size_t>(batch.count));
    for (int32_t i = 0; i < batch.count; ++i) batch.out[i].room = batch.room.Slice(stride * i, stride);
  };
  // ready is replayed and looked up, played only replayed; the third batch
  // is replayed beside the merge of ready and the look-up of played, which
  // wait for one another and leave cores idle in between.
  Batch ready, played, third;
  // Look-ups find nothing in the first batch, whose every position the
  // merge enters the long way: a small one brings the common openings into
  // the tables for the batches after it.
  const int32_t firstGames = looksUp ? std::min(batchGames, kFirstLookingUpBatch) : batchGames;
  fill(ready, 1, firstGames);
  ReplayBatch(playing, ready, replay, threads);
  if (looksUp) LookUpBatch(looking, ready);
  // The second batch is replayed before any merge can run beside it: where
  // the first is small, so is the second, and the batches after it are
  // replayed beside merges.
  fill(played, ready.first + ready.count, looksUp ? std::min(batchGames, 4 * firstGames) : batchGames);
  ReplayBatch(playing, played, replay, threads);
  std::string stop;
  while (ready.count > 0) {
    const int32_t thirdFirst = played.first + played.count;
    // A merge game by game keeps a core of its own; a merge on every core
    // shares them with the replay, which takes what its passes leave. A
    // thread alone replays after the merge. The third batch's room is made
    // beside the merge too.
    const int replayThreads = threads == 1 ? 0 : looksUp ? threads : threads - 1;
    std::optional<SideTask> replaying;
    if (thirdFirst <= count && replayThreads > 0) {
      replaying.emplace([&] {
        fill(third, thirdFirst, batchGames);
        ReplayBatch(playing, third, replay, replayThreads);
      });
    } else {
      fill(third, thirdFirst, batchGames);
    }
    stop = merge(ready);
    if (stop.empty() && looksUp) LookUpBatch(looking, played);
    if (replaying) replaying->Join();
    if (!stop.empty()) break;
    if (third.count > 0 && replayThreads == 0) ReplayBatch(playing, third, replay, threads);
    std::swap(ready, played);
    std::swap(played, third);
  }
  return stop;
}

}  // namespace

std::string ReplayAndMerge(int32_t count, int16_t plies, int threads, PositionHash hash, const ReplayStep& replay,
                           const MergeStep& merge, int32_t batchGames) {
  ReplayWork work;
  work.hash = hash;
  if (threads <= 1) {
    OwnReplay own;
    GameReplay& out = own.For(plies);
    for (int32_t g = 1; g <= count; ++g) {
      replay(work, g, out);
      if (std::string stop = merge(g, out); !stop.empty()) return stop;
    }
    return "";
  }
  return ReplayInBatches(
      count, plies, threads, work, replay,
      [&merge](const Batch& batch) {
        std::string stop;
        for (int32_t i = 0; i < batch.count && stop.empty(); ++i) stop = merge(batch.first + i, batch.out[i]);
        return stop;
      },
      batchGames);
}

void ReplayAndMergeBatches(int32_t count, int16_t plies, int threads, PositionTable& positions,
                           const TransitionTable& transitions, const ReplayStep& replay, const BatchMergeStep& merge,
                           int32_t batchGames) {
  ReplayWork model;
  model.hash = positions.hash;
  model.positions = &positions;
  model.transitions = &transitions;
  ReplayInBatches(
      count, plies, std::max(1, threads), model, replay,
      [&merge](const Batch& batch) {
        merge(batch.first, batch.count, batch.out);
        return std::string();
      },
      batchGames);
}
