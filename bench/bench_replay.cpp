// Replaying every game of a corpus file to its end through the move-notation
// parser, as the replay loop does; reports half-moves per second.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "games/game_store.h"
#include "games/move_notation.h"
#include "games/move_text.h"
#include "position/position_model.h"
#include "run/console_window.h"

namespace {

using GameMoves = std::vector<MoveText>;

// The move texts of every game of the file, extracted once.
std::vector<GameMoves> CollectionMoves(const char* file) {
  std::ostringstream quiet;
  std::istringstream enter("\n");
  SetConsoleStreams(&enter, &quiet);
  std::vector<GameMoves> games;
  std::string message;
  if (LoadGames(std::string(QUARNEL_TEST_DATA) + "/" + file, message)) {
    for (int g = 1; g <= Games().count; ++g) {
      const int16_t n = ExtractMoves(MaxPlies, GameAt(g));
      GameMoves moves;
      for (int16_t k = 1; k <= n; ++k) moves.push_back(ExtractedMove(k));
      games.push_back(moves);
    }
    FreeGames();
  }
  SetConsoleStreams(nullptr, nullptr);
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

BENCHMARK_CAPTURE(BM_ReplayCollection, Capablanca, "Capablanca.pgn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayCollection, CURIO, "CURIO.pgn")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
