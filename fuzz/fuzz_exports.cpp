// The two export writers on any tree the reader can build: the games file is
// the input after two bytes that choose the plies (1 to 24), large mode or the
// default mode with option r, and the minimum games (1 to 4). When the run
// gets to its analysis, the table has its header and one row for every move
// the walk of the tree keeps (a row, or one left out as not playable), each
// row of the fourteen cells; and pgn-extract reads the PGN without a word.
#include <cstdio>
#include <deque>
#include <sstream>
#include <vector>

#include "fuzz_support.h"
#include "games/game_store.h"
#include "run/candidate_table.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "run/tree_export.h"
#include "support/table_limits.h"
#include "tree/tree_counts.h"

namespace {

const char kPgnExtract[] = "/usr/games/pgn-extract";

// The moves the walk keeps: breadth first through the kept moves, each
// position once, to the plies of the run.
int64_t KeptMovesOfTheWalk() {
  std::vector<bool> seen(static_cast<std::size_t>(Counts().uniquePositions) + 2, false);
  std::deque<std::pair<int32_t, int16_t>> queue{{1, 1}};
  seen[1] = true;
  int64_t kept = 0;
  Candidates list;
  while (!queue.empty()) {
    const auto [node, ply] = queue.front();
    queue.pop_front();
    GatherCandidates(node, list);
    for (int32_t v = 1; v <= list.count; ++v) {
      const Candidate& c = list.entries[v];
      if (GamesThrough(c) == 0 || c.occurrences < Settings().minimumGames) continue;
      ++kept;
      if (ply < ExportPlies() && !seen[static_cast<std::size_t>(c.toOrder)]) {
        seen[static_cast<std::size_t>(c.toOrder)] = true;
        queue.emplace_back(c.toOrder, static_cast<int16_t>(ply + 1));
      }
    }
  }
  return kept;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void CheckTable(const std::string& path, const ExportCounts& counts) {
  const std::vector<std::string> lines = Lines(ReadFileBytes(path));
  Require(!lines.empty() && lines[0] ==
                                "fen\tmove\tgames\twhite_wins\tdraws\tblack_wins\tavg_elo\tperformance\tavg_year\t"
                                "boards\tpaths_white_wins\tpaths_draws\tpaths_black_wins\trating",
          "the table has no header");
  Require(static_cast<int64_t>(lines.size()) - 1 == counts.moves, "the table's rows are not the rows counted");
  for (std::size_t k = 1; k < lines.size(); ++k) {
    int cells = 1;
    for (char c : lines[k]) cells += c == '\t';
    Require(cells == 14, "a row of the table has not fourteen cells");
  }
  Require(counts.moves + counts.leftOut == KeptMovesOfTheWalk(), "the table lacks moves of the tree or has more");
}

void CheckPgn(const std::string& path) {
  const std::string command = std::string(kPgnExtract) + " -s -o /dev/null '" + path + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  Require(pipe != nullptr, "pgn-extract could not be started");
  std::string said;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) said.append(buffer, n);
  Require(pclose(pipe) == 0 && said.empty(), "pgn-extract does not read the PGN without a word");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  ResetRun();
  RunSettings& settings = Settings();
  settings.plies = static_cast<int16_t>(1 + data[0] % 24);
  const bool large = (data[1] & 1) != 0;
  settings.minimumGames = static_cast<int16_t>(1 + (data[1] >> 1) % 4);
  settings.runOption = large ? OptionNormal : OptionRemoveAnnotations;
  settings.inputFileName = WriteInputFile(AsText(data + 2, size - 2));
  Limits() = large ? kLargeLimits : kDefaultLimits;
  Games().removeAnnotations = true;
  const std::string folder = EnterWorkFolder();
  const bool analysed = AnalyseInputFile(size);
  if (analysed) {
    const std::string table = folder + "/tree.tsv";
    const std::string pgn = folder + "/tree.pgn";
    std::FILE* out = std::fopen(table.c_str(), "wb");
    const ExportCounts counts = WriteTreeTsv(out);
    std::fclose(out);
    CheckTable(table, counts);
    out = std::fopen(pgn.c_str(), "wb");
    WriteTreePgn(out, settings.inputFileName);
    std::fclose(out);
    CheckPgn(pgn);
  }
  Limits() = kDefaultLimits;
  Games().removeAnnotations = false;
  return 0;
}
