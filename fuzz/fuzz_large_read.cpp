// Large mode's reading of any bytes on several threads, each given a
// stretch of a few bytes, against its reading on one thread: the same games,
// at the same places of the file, from the same lines and with the same
// numbers, moves and results; the same games left out for the same causes,
// and the same words on the console. The first byte chooses the threads
// (2 to 9) and whether a player filter is set, the second the stretch
// (1 to 256 bytes); the rest is the games file. The file is also read in as
// many parts, each alone from its cut point to the next (FindCutPoints,
// --byte-range): joined, with the game numbers counted on by the games met
// before, the parts hold the one reading's games and games left out.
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

Reading Read(const std::string& path, int threads, std::size_t stretch, const GameFilter& filter,
             std::size_t from = 0, std::size_t to = SIZE_MAX, int64_t line = 0) {
  setenv("QUARNEL_THREADS", std::to_string(threads).c_str(), 1);
  Limits() = kLargeLimits;
  Limits().stretchBytes = stretch;
  Limits().progressBar = false;
  Games().filter = filter;
  Games().rangeStart = from;
  Games().rangeEnd = to;
  Games().rangeLine = line;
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
  Games().rangeStart = 0;
  Games().rangeEnd = SIZE_MAX;
  Games().rangeLine = 0;
  return r;
}

// The parts between the cut points, each read alone, joined as a merge of
// their trees joins them; every other part is given the line of its cut,
// the others count the lines before them.
Reading ReadInParts(const std::string& path, std::size_t size, int parts, std::size_t stretch,
                    const GameFilter& filter) {
  std::vector<CutPoint> cuts;
  std::string message;
  Require(FindCutPoints(path, static_cast<std::size_t>(parts), cuts, message), "the cut points were not found");
  Require(cuts.size() < static_cast<std::size_t>(parts), "more cut points than parts");
  cuts.insert(cuts.begin(), {0, 1});
  cuts.push_back({size, 0});
  Reading joined;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    Require(cuts[k].offset < cuts[k + 1].offset, "the cut points do not ascend");
    Reading part = Read(path, parts, stretch, filter, cuts[k].offset, cuts[k + 1].offset, k % 2 ? cuts[k].line : 0);
    for (Reading::Game game : part.games) {
      std::get<3>(game) += joined.gamesMet;
      joined.games.push_back(game);
    }
    for (Reading::LeftOut game : part.firstLeftOut) {
      std::get<0>(game) += joined.gamesMet;
      if (joined.firstLeftOut.size() < kLeftOutShown) joined.firstLeftOut.push_back(game);
    }
    for (int c = 0; c < kLeftOutCauses; ++c) joined.leftOutCounts[c] += part.leftOutCounts[c];
    joined.gamesMet += part.gamesMet;
    joined.filteredOut += part.filteredOut;
  }
  return joined;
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
  if (size > 2) {
    const Reading parts = ReadInParts(path, size - 2, threads, stretch, filter);
    Require(parts.games == one.games, "the parts keep other games than the one reading");
    Require(parts.filteredOut == one.filteredOut, "the parts filter other games than the one reading");
    Require(parts.firstLeftOut == one.firstLeftOut && parts.leftOutCounts == one.leftOutCounts &&
                parts.gamesMet == one.gamesMet,
            "the parts leave out other games than the one reading");
  }
  return 0;
}
