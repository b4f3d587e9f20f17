// Large mode's reading of any bytes on several threads, each given a
// stretch of a few bytes, against its reading on one thread: the same games,
// at the same places of the file, from the same lines and with the same
// numbers, moves and results; the same games left out for the same causes,
// and the same words on the console. The first byte chooses the threads
// (2 to 9) and whether a player filter is set, the second the stretch
// (1 to 256 bytes); the rest is the games file.
#include <array>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz_support.h"
#include "games/game_store.h"
#include "support/table_limits.h"

namespace {

struct Reading {
  bool loaded = false;
  std::string message;
  std::string output;
  int32_t filteredOut = 0;
  using Game = std::tuple<uint64_t, uint64_t, int64_t, int64_t, int32_t, int32_t, GameResult>;
  std::vector<Game> games;
  using LeftOut = std::tuple<int64_t, int64_t, LeftOutCause, std::string>;
  std::vector<LeftOut> firstLeftOut;
  std::array<int64_t, kLeftOutCauses> leftOutCounts{};
  int64_t gamesMet = 0;
  bool operator==(const Reading&) const = default;
};

Reading Read(const std::string& path, int threads, std::size_t stretch, const GameFilter& filter) {
  setenv("QUARNEL_THREADS", std::to_string(threads).c_str(), 1);
  Limits() = kLargeLimits;
  Limits().stretchBytes = stretch;
  Limits().progressBar = false;
  Games().filter = filter;
  Reading r;
  const bool returned = RunWithConsole(EnterLines(4), [&] { r.loaded = LoadGames(path, r.message); }, &r.output);
  Require(returned, "large mode's reading ended the program");
  const GameStore& store = Games();
  r.filteredOut = store.filteredOut;
  for (int g = 1; g <= store.count; ++g) {
    const GameEntry& e = GameAt(g);
    r.games.emplace_back(e.viewStart, e.viewLength, e.line, e.fileNumber, e.moveStart, e.moveLength, e.result);
    Require(e.viewStart + e.viewLength <= store.mapping.size, "a game's view lies outside the file");
  }
  for (const LeftOutGame& game : store.leftOut.first) {
    r.firstLeftOut.emplace_back(game.game, game.line, game.cause, game.detail);
  }
  r.leftOutCounts = store.leftOut.counts;
  r.gamesMet = store.leftOut.read;
  FreeGames();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  ResetRun();
  const int threads = 2 + data[0] % 8;
  const std::size_t stretch = 1 + static_cast<std::size_t>(data[1]);
  GameFilter filter;
  if (data[0] & 0x80) filter.player = "e";
  const std::string path = WriteInputFile(AsText(data + 2, size - 2));
  const Reading one = Read(path, 1, stretch, filter);
  const Reading many = Read(path, threads, stretch, filter);
  Limits() = kDefaultLimits;
  unsetenv("QUARNEL_THREADS");
  Require(one.loaded == many.loaded && one.message == many.message, "one reading loads and the other does not");
  Require(one.games.size() == many.games.size(), "the readings keep a different number of games");
  Require(one.games == many.games, "the readings keep different games");
  Require(one.filteredOut == many.filteredOut, "the readings filter different games");
  Require(one.firstLeftOut == many.firstLeftOut && one.leftOutCounts == many.leftOutCounts &&
              one.gamesMet == many.gamesMet,
          "the readings leave out different games");
  Require(one.output == many.output, "the readings say different things");
  return 0;
}
