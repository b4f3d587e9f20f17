// Replaying every game of a corpus file through the move-notation parser:
// to its end with the board read after each half-move, and through the
// replay of the tree (ReplayGame: cutting the moves, playing them, packing
// and hashing each position reached) to a ply limit. Reports half-moves per
// second.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "games/game_store.h"
#include "games/move_notation.h"
#include "games/move_text.h"
#include "position/position_model.h"
#include "run/console_window.h"
#include "tree/game_replay.h"

namespace {

using GameMoves = std::vector<MoveText>;

// Loads the games of the file with the console's messages kept quiet.
bool LoadQuietly(const char* file) {
  std::ostringstream quiet;
  std::istringstream enter("\n");
  SetConsoleStreams(&enter, &quiet);
  std::string message;
  const bool loaded = LoadGames(std::string(QUARNEL_TEST_DATA) + "/" + file, message);
  SetConsoleStreams(nullptr, nullptr);
  return loaded;
}

// The move texts of every game of the file, extracted once.
std::vector<GameMoves> CollectionMoves(const char* file) {
  std::vector<GameMoves> games;
  if (LoadQuietly(file)) {
    for (int g = 1; g <= Games().count; ++g) {
      const int16_t n = ExtractMoves(MaxPlies, GameAt(g));
      GameMoves moves;
      for (int16_t k = 1; k <= n; ++k) moves.push_back(ExtractedMove(k));
      games.push_back(moves);
    }
    FreeGames();
  }
  return games;
}

void BM_ReplayCollection(benchmark::State& state, const char* file) {
  const std::vector<GameMoves> games = CollectionMoves(file);
  PositionModel model;
  Board board{};
  int64_t halfMoves = 0;
  bool allPlayed = true;
  for (auto _ : state) {
    for (const GameMoves& game : games) {
      model.Reset(true);
      for (const MoveText& move : game) {
        allPlayed = ApplyMoveText(model, TextOf(move)).played && allPlayed;
        model.GetBoard(false, board);
        benchmark::DoNotOptimize(board);
      }
      halfMoves += static_cast<int64_t>(game.size());
    }
  }
  if (games.empty() || !allPlayed) state.SkipWithError("the collection did not load or replay");
  state.SetItemsProcessed(halfMoves);
  state.counters["games"] = static_cast<double>(games.size());
}

void BM_ReplayGames(benchmark::State& state, const char* file, int16_t plies) {
  if (!LoadQuietly(file)) {
    state.SkipWithError("the collection did not load");
    return;
  }
  ReplayWork work;
  OwnReplay own;
  GameReplay& replay = own.For(plies);
  int64_t halfMoves = 0;
  bool allPlayed = true;
  for (auto _ : state) {
    for (int g = 1; g <= Games().count; ++g) {
      ReplayGame(work, GameAt(g), plies, replay);
      allPlayed = allPlayed && replay.fault.empty();
      halfMoves += replay.played;
      benchmark::DoNotOptimize(replay.room.data());
    }
  }
  if (!allPlayed) state.SkipWithError("a game did not replay");
  state.SetItemsProcessed(halfMoves);
  state.counters["games"] = Games().count;
  FreeGames();
}

BENCHMARK_CAPTURE(BM_ReplayCollection, Capablanca, "Capablanca.pgn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayCollection, CURIO, "CURIO.pgn")->Unit(benchmark::kMillisecond);
// The ply limits of a large run and of the default mode.
BENCHMARK_CAPTURE(BM_ReplayGames, Capablanca24, "Capablanca.pgn", 24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayGames, Capablanca8, "Capablanca.pgn", 8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
