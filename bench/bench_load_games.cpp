// Loading a collection of 4000 games, beside reading the same file's bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "games/game_store.h"
#include "run/console_reports.h"
#include "run/console_window.h"

namespace {

// The corpus games, written one after another (LF line ends, a blank line
// between games) until there are 4000 of them.
std::string BuildCollection() {
  const char* files[] = {"London1851.pgn", "Capablanca.pgn", "Morphy.pgn", "WorldChamp1886.pgn",
                         "Lasker.pgn",     "CURIO.pgn",      "Tal.pgn",    "tata-2017.pgn"};
  std::vector<std::string> games;
  std::ostringstream quiet;
  std::istringstream enter("\n");
  SetConsoleStreams(&enter, &quiet);
  SetReportSink(&ConsoleReports());
  for (const char* file : files) {
    std::string message;
    // A file that fails to load is passed over, and the others are repeated more often to fill the
    // collection.
    if (!LoadGames(std::string(QUARNEL_TEST_DATA) + "/" + file, message)) continue;
    for (int g = 1; g <= Games().count; ++g) {
      std::string text = GameAt(g).text;
      for (char& c : text) c = c == '\r' ? '\n' : c;
      games.push_back(text);
    }
    // All loads share one store, so the texts are copied out before it is freed for the next file.
    FreeGames();
  }
  SetConsoleStreams(nullptr, nullptr);
  SetReportSink(nullptr);
  std::string collection;
  // The games are taken round and round: with 1000 of them, g = 1000 starts again at the first.
  // The test for none also keeps the remainder from dividing by zero.
  for (int g = 0; g < MaxGames && !games.empty(); ++g) collection += games[g % games.size()] + "\n\n";
  return collection;
}

const std::string& CollectionPath() {
  // Built once, on the first call. Callers ask for the path before they set the console streams,
  // since building the collection resets both streams and report sink.
  static const std::string path = [] {
    std::filesystem::path file = std::filesystem::temp_directory_path() / "quarnel_bench_4000.pgn";
    // The unnamed stream is closed at the end of this statement, so the file is written out before
    // its path is handed on.
    std::ofstream(file, std::ios::binary) << BuildCollection();
    return file.string();
  }();
  return path;
}

void BM_LoadGames(benchmark::State& state) {
  const std::string& path = CollectionPath();
  std::ostringstream quiet;
  for (auto _ : state) {
    std::istringstream enter("\n");  // answers the pause after the 4000th game
    SetConsoleStreams(&enter, &quiet);
    SetReportSink(&ConsoleReports());
    std::string message;
    bool loaded = LoadGames(path, message);
    benchmark::DoNotOptimize(loaded);
    if (Games().count != MaxGames) state.SkipWithError("collection did not load 4000 games");
    // Freed inside the timed loop, so the time includes the release of the games as well as their
    // loading.
    FreeGames();
    quiet.str("");
  }
  SetConsoleStreams(nullptr, nullptr);
  SetReportSink(nullptr);
  // Both benchmarks count the whole file once per iteration, which makes their byte rates
  // comparable.
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
}
BENCHMARK(BM_LoadGames)->Unit(benchmark::kMillisecond);

void BM_ReadFileBytes(benchmark::State& state) {
  const std::string& path = CollectionPath();
  std::vector<char> block(1 << 16);
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::size_t total = 0;
    for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), file)) > 0;) total += got;
    std::fclose(file);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
