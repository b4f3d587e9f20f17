#include "run/tree_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "games/game_store.h"
#include "games/move_notation.h"
#include "run/candidate_table.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "tree/cycle_detection.h"
#include "tree/position_table.h"
#include "tree/transition_table.h"

namespace {

namespace fs = std::filesystem;

const char kPgnExtract[] = "/usr/games/pgn-extract";

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string CommandOutput(const std::string& command) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  return output;
}

// The first four fields of a FEN or EPD record: placement, side to move,
// castling and en passant, which is what both programs know of a position.
std::string PositionFields(const std::string& record) {
  std::vector<std::string> fields = Split(record, ' ');
  return fields[0] + ' ' + fields[1] + ' ' + fields[2] + ' ' + fields[3];
}

std::string BoardAndSide(const std::string& record) {
  std::vector<std::string> fields = Split(record, ' ');
  return fields[0] + ' ' + fields[1];
}

// A FEN record read back into the model's state.
PlayState StateOfFen(const std::string& fen) {
  std::vector<std::string> fields = Split(fen, ' ');
  PlayState state;
  int rank = 8;
  int file = 1;
  for (char c : fields[0]) {
    if (c == '/') {
      --rank;
      file = 1;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      const std::string letters = "PNBRQK";
      const bool white = c >= 'A' && c <= 'Z';
      const char upper = white ? c : static_cast<char>(c - 'a' + 'A');
      state.board.cells[CellIndex(file++, rank)] = {static_cast<uint8_t>(letters.find(upper) + 1),
                                                    static_cast<uint8_t>(white ? White : Black), 0};
    }
  }
  const bool whiteToMove = fields[1] == "w";
  state.plyCount = static_cast<int16_t>(2 * (std::stoi(fields[5]) - 1) + (whiteToMove ? 0 : 1));
  for (uint8_t side : {White, Black}) {
    CastlingState& c = state.castling[side - 1];
    const bool kingSide = fields[2].find(side == White ? 'K' : 'k') != std::string::npos;
    const bool queenSide = fields[2].find(side == White ? 'Q' : 'q') != std::string::npos;
    c.hRookMoved = kingSide ? 0 : 1;
    c.aRookMoved = queenSide ? 0 : 1;
  }
  if (fields[3] != "-") {
    const uint8_t passed = fields[3][1] == '3' ? White : Black;
    state.board.cells[CellIndex(fields[3][0] - 'a' + 1, fields[3][1] - '0')] = {0, passed, 1};
  }
  return state;
}

// The analysed tree of London1851.pgn at 24 plies, minimum 5, built by the
// run's own phases once for all tests here.
class TreeExport : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ConsoleCapture console;
    Settings() = RunSettings{};
    Settings().inputFileName = std::string(QUARNEL_TEST_DATA) + "/London1851.pgn";
    State() = RunState{};
    ClearCycleState(Cycles());
    std::string message;
    ASSERT_TRUE(LoadGames(Settings().inputFileName, message)) << message;
    PrepareTables();
    ReplayGames();
    CompleteTables();
    AnalyseTree();
    folder_ = fs::temp_directory_path() / ("quarnel_export_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    std::FILE* pgn = std::fopen((folder_ / "tree.pgn").c_str(), "wb");
    pgnCounts_ = WriteTreePgn(pgn, Settings().inputFileName);
    std::fclose(pgn);
    std::FILE* tsv = std::fopen((folder_ / "tree.tsv").c_str(), "wb");
    tsvCounts_ = WriteTreeTsv(tsv);
    std::fclose(tsv);
  }
  static void TearDownTestSuite() {
    fs::remove_all(folder_);
    FreeGames();
    ReleaseTables();
  }

  // The position number of a state's board: looked up in the records, not
  // through the walk. The side flag is that of the ply the position stands at.
  static int32_t PositionOf(const PlayState& state) {
    const PackedCells packed = PackCells(state.board);
    const uint8_t side = state.plyCount == 0 ? 1 : static_cast<uint8_t>(state.plyCount % 2);
    for (const PositionRecord& r : Positions().records) {
      if (r.board == packed && r.sideFlag == side) return r.number;
    }
    return 0;
  }

  // The order number the browser shows a position under.
  static int32_t OrderOf(int32_t position) {
    if (position == 1) return 1;
    for (int32_t t = 1; t <= State().transitions; ++t) {
      if (Transitions().records[t].to == position) return Transitions().records[t].toOrder;
    }
    return 0;
  }

  static fs::path folder_;
  static ExportCounts pgnCounts_;
  static ExportCounts tsvCounts_;
};

fs::path TreeExport::folder_;
ExportCounts TreeExport::pgnCounts_;
ExportCounts TreeExport::tsvCounts_;

TEST_F(TreeExport, TableRowsAreTheCandidateTablesOfTheirPositions) {
  std::vector<std::string> lines = Split(Contents(folder_ / "tree.tsv"), '\n');
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "fen\tmove\tgames\twhite_wins\tdraws\tblack_wins\tavg_elo\tperformance\tavg_year\tboards\t"
            "paths_white_wins\tpaths_draws\tpaths_black_wins\trating");
  ASSERT_EQ(lines.back(), "");  // the last row ends its line
  lines.pop_back();
  EXPECT_EQ(static_cast<int64_t>(lines.size()) - 1, tsvCounts_.moves);
  EXPECT_EQ(tsvCounts_.leftOut, 0);

  std::set<std::pair<int32_t, int32_t>> rows;  // (from, to) position numbers
  std::map<int32_t, int> pliesOf;              // ply of the moves from a position
  PositionModel model;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const std::vector<std::string> f = Split(lines[i], '\t');
    ASSERT_EQ(f.size(), 14u);
    const PlayState before = StateOfFen(f[0]);
    const int32_t from = PositionOf(before);
    ASSERT_GT(from, 0);
    model.RestoreState(before);
    ASSERT_TRUE(ApplyMoveText(model, f[1]).played);
    const int32_t to = PositionOf(model.SaveState());
    ASSERT_GT(to, 0);
    EXPECT_TRUE(rows.insert({from, to}).second) << "row written twice";
    pliesOf[from] = before.plyCount + 1;

    Candidates list;
    GatherCandidates(OrderOf(from), list);
    const Candidate* shown = nullptr;
    for (int32_t v = 1; v <= list.count; ++v) {
      if (list.entries[v].destination == to) shown = &list.entries[v];
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_GE(shown->occurrences, 5);
    const std::string rating = RatingText(shown->rating, 0);
    const std::vector<std::string> expected = {CountText(shown->occurrences, 0), CountText(shown->whiteWins, 0),
                                               CountText(shown->draws, 0), CountText(shown->blackWins, 0), rating};
    // The candidate table's figures follow the games' own.
    EXPECT_EQ(std::vector<std::string>(f.begin() + 9, f.end()), expected);
  }
  // Every move that at least 5 games reached, from the start and from every
  // position a row leads to within the plies of the run, has its row.
  std::set<int32_t> reached = {1};
  for (const auto& [from, to] : rows) {
    if (pliesOf.count(from) != 0 && pliesOf[from] < 24) reached.insert(to);
  }
  for (int32_t position : reached) {
    Candidates list;
    GatherCandidates(OrderOf(position), list);
    for (int32_t v = 1; v <= list.count; ++v) {
      const Candidate& c = list.entries[v];
      if (c.occurrences < 5 || GamesThrough(c) == 0) continue;
      EXPECT_EQ(rows.count({position, c.destination}), 1u) << "no row for " << c.moveText << " from " << position;
    }
  }
}

TEST_F(TreeExport, PgnIsReadByAnotherProgramAndReplaysToTheTablePositions) {
  if (!fs::exists(kPgnExtract)) GTEST_SKIP() << "pgn-extract is not installed";
  const std::string pgn = (folder_ / "tree.pgn").string();
  // Its whole report: any warning or error would add lines to it.
  const std::string report = CommandOutput(std::string(kPgnExtract) + " -r " + pgn + " 2>&1");
  EXPECT_EQ(report, "Processing " + pgn + "\n? - ? Opening tree of London1851.pgn ? ????.??.?? \n"
                    "1 game matched out of 1.\n");

  // Each variation as a game of its own, one EPD line per position.
  const std::string epd = CommandOutput(std::string(kPgnExtract) + " -s --splitvariants -Wepd " + pgn + " 2>/dev/null");
  std::set<std::string> tablePositions;  // positions the table has moves from
  std::vector<std::string> rows = Split(Contents(folder_ / "tree.tsv"), '\n');
  for (std::size_t i = 1; i + 1 < rows.size(); ++i) tablePositions.insert(BoardAndSide(rows[i]));
  std::set<std::string> pgnPositions;  // positions the PGN has moves from
  int lines = 0;
  std::vector<std::string> block;
  auto takeBlock = [&]() {
    if (block.empty()) return;
    ++lines;
    for (std::size_t ply = 0; ply < block.size(); ++ply) {
      const std::string fields = PositionFields(block[ply]);
      if (ply + 1 < block.size()) pgnPositions.insert(BoardAndSide(fields));
      // Every position of a line is one of the tree's, reached by at least 5 games.
      PlayState state = StateOfFen(fields + " 0 " + std::to_string(ply / 2 + 1));
      const int32_t position = PositionOf(state);
      ASSERT_GT(position, 0) << block[ply];
      if (ply > 0) {
        EXPECT_GE(LocateRecord(Positions(), position).occurrences, 5) << block[ply];
      }
    }
    block.clear();
  };
  for (const std::string& line : Split(epd, '\n')) {
    if (line.empty()) {
      takeBlock();
    } else {
      block.push_back(line);
    }
  }
  takeBlock();
  EXPECT_GT(lines, 1);
  // The same positions as the table. Placement and side to move only: the
  // tree joins boards that differ in castling or en passant alone, and the
  // table writes such a position as its first line reached it.
  for (const std::string& p : pgnPositions) EXPECT_EQ(tablePositions.count(p), 1u) << "only in the PGN: " << p;
  for (const std::string& p : tablePositions) EXPECT_EQ(pgnPositions.count(p), 1u) << "only in the table: " << p;
  EXPECT_EQ(pgnCounts_.leftOut, 0);
}

TEST_F(TreeExport, PgnPutsTheMainLineFirstAndCommentsEveryMove) {
  const std::string pgn = Contents(folder_ / "tree.pgn");
  EXPECT_EQ(pgn.substr(0, pgn.find('\n')), "[Event \"Opening tree of London1851.pgn\"]");
  for (const std::string& line : Split(pgn, '\n')) EXPECT_LE(line.size(), 79u) << line;
  EXPECT_EQ(pgn.substr(pgn.size() - 2), "*\n");
  std::string moves = pgn.substr(pgn.find("\n\n") + 2);
  std::replace(moves.begin(), moves.end(), '\n', ' ');
  // 1.e4 has the most games of the first moves; the others follow as variations.
  EXPECT_EQ(moves.find("{24 plies, moves that at least 5 games reached} "
                       "1.e4 {185 games, White 46.2%, draws 8.6%, Black 45.2%, rating -0.71} (1.c4 {28 games"),
            0u);
  EXPECT_LT(moves.find("(1.c4 {28 games"), moves.find("(1.d4 {21 games"));
}

}  // namespace
