#pragma once
// Replays games on several threads and merges them in file order, so that
// the result cannot depend on how many threads there are or how they were
// scheduled. Games go in batches: while the workers replay one batch, the
// caller merges the one before game by game. A merge of whole batches on
// every thread takes batches looked up in the tables once the batches
// before them were merged; the replay of a later one runs beside both.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tree/game_replay.h"

// Replays game g into out with the thread's own work.
using ReplayStep = std::function<void(ReplayWork& work, int32_t g, GameReplay& out)>;
// Takes the replay of game g; a text that is not empty stops the merge.
using MergeStep = std::function<std::string(int32_t g, const GameReplay& replay)>;
// Takes the replays of games first..first+count-1, out[0] the first.
using BatchMergeStep = std::function<void(int32_t first, int32_t count, const std::vector<GameReplay>& out)>;

// The threads a replay of games games uses: every core, or QUARNEL_THREADS
// where it is set, but no more than there are takes of games to share.
int ReplayThreads(int32_t games);

constexpr int32_t kGamesPerBatch = 8192;
// A merge on every core waits for all its threads a dozen times a batch:
// larger batches wait less often.
constexpr int32_t kGamesPerMergedBatch = 32768;
constexpr int32_t kFirstLookingUpBatch = 1024;
// The plies a batch holds at most, those of a full merged batch at 24
// plies (and each game's start): a batch of longer games takes fewer.
constexpr int64_t kPliesPerBatch = int64_t{kGamesPerMergedBatch} * (24 + 1);

// Runs replay for games 1..count, each to plies half-moves at most, on
// threads workers and merge for each in order of g; returns the text that
// stopped the merge, or "". hash is the one of the positions the merge
// enters into.
std::string ReplayAndMerge(int32_t count, int16_t plies, int threads, PositionHash hash, const ReplayStep& replay,
                           const MergeStep& merge, int32_t batchGames = kGamesPerBatch);
// The same with a merge that takes a whole batch at a time into positions
// and transitions and cannot stop the run.
void ReplayAndMergeBatches(int32_t count, int16_t plies, int threads, PositionTable& positions,
                           const TransitionTable& transitions, const ReplayStep& replay, const BatchMergeStep& merge,
                           int32_t batchGames = kGamesPerMergedBatch);
