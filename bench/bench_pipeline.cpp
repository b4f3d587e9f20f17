// The whole analysis of a collection: load, replay into the tables, cycle
// handling and back-solving. Capablanca.pgn is the largest collection and
// 19 plies the deepest setting at which it stays within the transition
// table (at 20 the end transitions overflow it); 4000 games, the most a
// collection may hold, are replayed at a shallow depth.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "games/game_store.h"
#include "run/console_reports.h"
#include "run/console_window.h"
#include "run/run_state.h"
#include "tree/cycle_detection.h"
#include "tree/position_table.h"
#include "tree/rating_table.h"
#include "tree/transition_table.h"
#include "tree/tree_building.h"
#include "tree/tree_counts.h"

namespace {

std::string DataFile(const char* name) { return std::string(QUARNEL_TEST_DATA) + "/" + name; }

// Four rounds of four collections: more than 4000 games, of which the
// loader keeps the first 4000.
std::string FourThousandGames() {
  const std::string path = (std::filesystem::temp_directory_path() / "quarnel_bench_4000.pgn").string();
  std::ofstream out(path, std::ios::binary);
  for (int round = 0; round < 4; ++round) {
    for (const char* name : {"London1851.pgn", "Capablanca.pgn", "Morphy.pgn", "WorldChamp1886.pgn"}) {
      std::ifstream in(DataFile(name), std::ios::binary);
      out << in.rdbuf();
    }
  }
  return path;
}

struct PhaseTimes {
  double load = 0, replay = 0, analysis = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One run from the file to the finished tables; false if a table overflowed.
bool RunPipeline(const std::string& file, int16_t plies, PhaseTimes& times) {
  using Clock = std::chrono::steady_clock;
  State() = RunState{};
  Counts() = TreeCounts{};
  ClearCycleState(Cycles());
  auto start = Clock::now();
  std::string message;
  if (!LoadGames(file, message)) return false;
  times.load += Seconds(start);

  start = Clock::now();
  PreparePositions(Positions());
  PrepareTransitions(Transitions());
  bool complete = true;
  for (int16_t g = 1; g <= Games().count && complete; ++g) {
    complete = ReplayIntoTables(g, plies).empty();
    State().gamesProcessed = g;
  }
  complete = complete && FinishTables().empty();
  times.replay += Seconds(start);

  start = Clock::now();
  if (complete) {
    DetectCycles(Cycles(), Positions(), Transitions(), Counts().transitions);
    BackSolve(Positions(), Transitions(), Counts().transitions, 5, Ratings());
  }
  times.analysis += Seconds(start);

  ReleaseRatings(Ratings());
  ReleaseTransitions(Transitions());
  ReleasePositions(Positions());
  FreeGames();
  return complete;
}

void Pipeline(benchmark::State& state, const std::string& file, int16_t plies) {
  // The loader pauses for Enter after its notice about the 4000 games.
  std::ostringstream console;
  PhaseTimes times;
  int16_t positions = 0, transitions = 0;
  for (auto _ : state) {
    std::istringstream enter(std::string(16, '\n'));
    SetConsoleStreams(&enter, &console);
    SetReportSink(&ConsoleReports());
    if (!RunPipeline(file, plies, times)) state.SkipWithError("a table overflowed");
    positions = Counts().uniquePositions;
    transitions = Counts().transitions;
    console.str("");
  }
  SetConsoleStreams(nullptr, nullptr);
  SetReportSink(nullptr);
  const double runs = static_cast<double>(state.iterations());
  state.counters["load_ms"] = 1000 * times.load / runs;
  state.counters["replay_ms"] = 1000 * times.replay / runs;
  state.counters["analysis_ms"] = 1000 * times.analysis / runs;
  state.counters["positions"] = positions;
  state.counters["transitions"] = transitions;
}

void BM_CapablancaDeepest(benchmark::State& state) { Pipeline(state, DataFile("Capablanca.pgn"), 19); }
void BM_FourThousandGamesShallow(benchmark::State& state) {
  static const std::string file = FourThousandGames();
  Pipeline(state, file, 10);
}

BENCHMARK(BM_CapablancaDeepest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourThousandGamesShallow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
