// The tree file's reader on trees of any games, changed anywhere: the games
// file is the input after the first bytes; its tree (large mode, the plies
// of the first byte, 1 to 24) is written to a tree file, which the second
// byte's low four bits of edits change (each five bytes: where, as a
// 32-bit number, and a byte to put there); with bit 4 of the second byte
// set, the checksums are written again over the changed file, so that the
// checks beyond them are reached. The file as written reads back with the
// table of its build; a changed one is refused with one of the faults, or
// read whole, when the browser's questions on every position it reaches
// stay within its tables.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "fuzz_support.h"
#include "games/game_store.h"
#include "run/candidate_table.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "run/tree_export.h"
#include "support/table_limits.h"
#include "tree/game_arrivals.h"
#include "tree/game_statistics.h"
#include "tree/tree_counts.h"
#include "tree/tree_file.h"

namespace {

constexpr std::size_t kEditBytes = 5;

// A file's bytes where the reader wants them: on a page boundary, as a mapping is.
struct PageBytes {
  char* bytes = nullptr;
  std::size_t size = 0;
  explicit PageBytes(const std::string& from) : size(from.size()) {
    bytes = static_cast<char*>(std::aligned_alloc(4096, (size + 4095) / 4096 * 4096 + 4096));
    std::memcpy(bytes, from.data(), size);
  }
  ~PageBytes() { std::free(bytes); }
};

std::string Written(const std::string& path, const std::function<void(std::FILE*)>& write) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  Require(out != nullptr, "no file to write");
  write(out);
  std::fclose(out);
  return ReadFileBytes(path);
}

std::string TableOfTheRun(const std::string& folder) {
  GroupArrivals(Arrivals(), Counts().uniquePositions);
  return Written(folder + "/tree.tsv", [](std::FILE* out) { WriteTreeTsv(out); });
}

// The browser's questions on every position the moves from the start reach.
void AskEveryPosition() {
  std::vector<bool> seen(static_cast<std::size_t>(Counts().uniquePositions) + 2, false);
  std::deque<int32_t> queue{1};
  Candidates list;
  while (!queue.empty()) {
    const int32_t node = queue.front();
    queue.pop_front();
    GatherCandidates(node, list);
    for (int32_t v = 1; v <= list.count; ++v) {
      const auto next = static_cast<std::size_t>(list.entries[v].toOrder);
      MovesByGames(list.entries[v].destination);
      if (next < seen.size() && !seen[next]) {
        seen[next] = true;
        queue.push_back(list.entries[v].toOrder);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t edits = data[1] & 15;
  const bool reseal = (data[1] & 16) != 0;
  const std::size_t games = 2 + edits * kEditBytes;
  if (size < games) return 0;
  ResetRun();
  RunSettings& settings = Settings();
  settings.plies = static_cast<int16_t>(1 + data[0] % 24);
  settings.minimumGames = 2;
  settings.inputFileName = WriteInputFile(AsText(data + games, size - games));
  Limits() = kLargeLimits;
  Games().removeAnnotations = true;
  const std::string folder = EnterWorkFolder();
  const bool analysed = AnalyseInputFile(size);
  if (analysed) {
    const std::string file = Written(folder + "/tree", [&](std::FILE* out) {
      std::string reason;
      Require(WriteTreeFile(out, TreeSettings{settings.plies, settings.minimumGames}, reason), "no tree written");
    });
    const std::string built = TableOfTheRun(folder);
    PageBytes tree(file);
    for (std::size_t k = 0; k < edits; ++k) {
      const uint8_t* edit = data + 2 + k * kEditBytes;
      uint32_t at;
      std::memcpy(&at, edit, sizeof at);
      tree.bytes[at % tree.size] = static_cast<char>(edit[4]);
    }
    if (reseal) SealTreeFile(tree.bytes, tree.size);
    const bool changed = file != std::string(tree.bytes, tree.size);
    ReleaseTables();
    TreeSettings opened;
    const TreeFileFault fault = ReadTreeFile(tree.bytes, tree.size, opened);
    Require(changed || fault == TreeFileFault::None, "a tree file as written is refused");
    if (fault == TreeFileFault::None) {
      Settings().plies = opened.plies;
      Settings().minimumGames = opened.minimumGames;
      if (!changed) {
        Require(opened.plies == settings.plies, "the tree file lost its plies");
        Require(TableOfTheRun(folder) == built, "the opened tree's table is not its build's");
      } else {
        AskEveryPosition();
      }
    }
    ReleaseTables();
  }
  Limits() = kDefaultLimits;
  Games().removeAnnotations = false;
  return 0;
}
