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
#include "tree/tree_counts.h"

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

// The moves of a line, without their numbers: "1.e4 e5 2.Nf3" -> e4 e5 Nf3.
std::vector<std::string> MovesOfLine(const std::string& text) {
  std::vector<std::string> moves;
  for (std::string word : Split(text, ' ')) {
    word.erase(0, word.find_first_not_of("0123456789."));
    if (!word.empty()) moves.push_back(word);
  }
  return moves;
}

std::string LineText(const std::vector<std::string>& moves) {
  std::string text;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (i > 0) text += ' ';
    if (i % 2 == 0) text += std::to_string(i / 2 + 1) + '.';
    text += moves[i];
  }
  return text;
}

// An exported PGN read back move by move on a model, variations and games
// followed as a reader of PGN follows them.
struct PgnReading {
  std::set<std::pair<int32_t, int32_t>> moves;  // (from, to) position numbers
  int64_t moveCount = 0;
  std::map<int32_t, std::string> lineOf;        // a position with moves: the line they follow
  std::map<int32_t, std::string> transposedTo;  // a position: a line a comment names for it
  std::vector<std::size_t> gameBytes;
};

// The analysed tree of London1851.pgn at 24 plies, minimum 5, built by the
// run's own phases once for all tests here.
class TreeExport : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ConsoleCapture console;
    Settings() = RunSettings{};
    Settings().inputFileName = std::string(QUARNEL_TEST_DATA) + "/London1851.pgn";
    State() = RunState{};
    Counts() = TreeCounts{};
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
    std::FILE* split = std::fopen((folder_ / "split.pgn").c_str(), "wb");
    splitCounts_ = WriteTreePgn(split, Settings().inputFileName, kSplitGameBytes);
    std::fclose(split);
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
    const auto& records = Positions().records;
    for (std::size_t k = 0; k < records.size(); ++k) {
      if (records[k].board == packed && records[k].sideFlag == side) return static_cast<int32_t>(k + 1);
    }
    return 0;
  }

  // The order number the browser shows a position under.
  static int32_t OrderOf(int32_t position) {
    if (position == 1) return 1;
    for (int32_t t = 1; t <= Counts().transitions; ++t) {
      if (Transitions().records[t].to == position) return Transitions().records[t].toOrder;
    }
    return 0;
  }

  // The (from, to) position numbers of the table's rows.
  static std::set<std::pair<int32_t, int32_t>> TableMoves() {
    std::set<std::pair<int32_t, int32_t>> moves;
    std::vector<std::string> lines = Split(Contents(folder_ / "tree.tsv"), '\n');
    PositionModel model;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
      const std::vector<std::string> f = Split(lines[i], '\t');
      const PlayState before = StateOfFen(f[0]);
      model.RestoreState(before);
      EXPECT_TRUE(ApplyMoveText(model, f[1]).played) << lines[i];
      moves.insert({PositionOf(before), PositionOf(model.SaveState())});
    }
    return moves;
  }

  // The position at the end of a line of moves from the start.
  static int32_t PositionAfterLine(const std::vector<std::string>& line) {
    PositionModel model;
    for (const std::string& san : line) EXPECT_TRUE(ApplyMoveText(model, san).played) << san;
    return PositionOf(model.SaveState());
  }

  static PgnReading ReadBack(const std::string& text);

  static fs::path folder_;
  static ExportCounts pgnCounts_;
  static ExportCounts splitCounts_;
  static ExportCounts tsvCounts_;
  // Small enough that the tree is written in several games.
  static constexpr std::size_t kSplitGameBytes = 2500;
};

fs::path TreeExport::folder_;
ExportCounts TreeExport::pgnCounts_;
ExportCounts TreeExport::splitCounts_;
ExportCounts TreeExport::tsvCounts_;

PgnReading TreeExport::ReadBack(const std::string& text) {
  PgnReading r;
  std::vector<std::string> games;
  for (std::size_t at = text.find("[Event "); at != std::string::npos;) {
    const std::size_t next = text.find("\n[Event ", at);
    games.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
    at = next == std::string::npos ? next : next + 1;
  }
  std::map<int, std::pair<int32_t, std::string>> continuedIn;  // game: the position and line it goes on from
  for (std::size_t g = 0; g < games.size(); ++g) {
    SCOPED_TRACE("game " + std::to_string(g + 1));
    const std::string& game = games[g];
    r.gameBytes.push_back(game.size());
    PositionModel model;
    std::vector<std::string> path;
    const std::size_t fen = game.find("[FEN \"");
    const std::size_t movetext = game.find("\n\n") + 2;
    std::size_t i = movetext;
    std::string first;  // the comment before the first move
    auto readComment = [&]() {
      const std::size_t end = game.find('}', i);
      std::string comment = game.substr(i + 1, end - i - 1);
      std::replace(comment.begin(), comment.end(), '\n', ' ');
      i = end + 1;
      return comment;
    };
    while (std::isspace(static_cast<unsigned char>(game[i]))) ++i;
    if (game[i] == '{') first = readComment();
    if (fen != std::string::npos) {
      model.RestoreState(StateOfFen(game.substr(fen + 6, game.find('"', fen + 6) - fen - 6)));
      const std::string from = ", continued from game ";
      const std::size_t cut = first.find(from);
      EXPECT_NE(cut, std::string::npos) << first;
      if (cut == std::string::npos) continue;
      path = MovesOfLine(first.substr(0, cut));
      const int fromGame = std::stoi(first.substr(cut + from.size()));
      EXPECT_LT(fromGame, static_cast<int>(g + 1));
      EXPECT_EQ(continuedIn.count(static_cast<int>(g + 1)), 1u) << "no game says it goes on here";
      const auto& [position, line] = continuedIn[static_cast<int>(g + 1)];
      EXPECT_EQ(PositionOf(model.SaveState()), position);
      EXPECT_EQ(LineText(path), line);
    } else {
      EXPECT_EQ(g, 0u) << "only the first game begins at the start";
      EXPECT_EQ(first.find(" plies, moves that at least "), 2u) << first;
    }
    struct Open {
      PlayState before, after;
      std::vector<std::string> path;
    };
    std::vector<Open> open;
    PlayState before = model.SaveState();
    int32_t lastTo = 0;
    while (i < game.size()) {
      const char c = game[i];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
      } else if (c == '{') {
        const std::string comment = readComment();
        const std::string transposes = "transposes to ", continued = "continued in game ";
        if (comment.rfind(transposes, 0) == 0) {
          const std::string line = comment.substr(transposes.size());
          EXPECT_EQ(PositionAfterLine(MovesOfLine(line)), lastTo) << comment;
          r.transposedTo[lastTo] = line;
        } else if (comment.rfind(continued, 0) == 0) {
          continuedIn[std::stoi(comment.substr(continued.size()))] = {lastTo, LineText(path)};
          r.lineOf[lastTo] = LineText(path);
        } else {
          EXPECT_NE(comment.find(" game"), std::string::npos) << comment;
        }
      } else if (c == '(') {
        open.push_back(Open{before, model.SaveState(), path});
        model.RestoreState(before);
        path.pop_back();
        ++i;
      } else if (c == ')') {
        before = open.back().before;
        model.RestoreState(open.back().after);
        path = open.back().path;
        open.pop_back();
        ++i;
      } else if (c == '*') {
        EXPECT_TRUE(open.empty());
        break;
      } else {
        const std::size_t end = game.find_first_of(" \n(){", i);
        std::string word = game.substr(i, end - i);
        i = end;
        word.erase(0, word.find_first_not_of("0123456789."));
        before = model.SaveState();
        const int32_t from = PositionOf(before);
        const auto placed = r.lineOf.emplace(from, LineText(path));
        EXPECT_EQ(placed.first->second, LineText(path)) << "the moves of a position follow two lines";
        EXPECT_TRUE(ApplyMoveText(model, word).played) << word;
        lastTo = PositionOf(model.SaveState());
        EXPECT_TRUE(r.moves.insert({from, lastTo}).second) << "written twice: " << word << " after " << LineText(path);
        path.push_back(word);
        ++r.moveCount;
      }
    }
  }
  EXPECT_TRUE(continuedIn.empty() || continuedIn.rbegin()->first == static_cast<int>(games.size()));
  return r;
}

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
  // The tree in several games, each after the first set up by its FEN: a
  // silent check reports nothing.
  const std::string split = (folder_ / "split.pgn").string();
  EXPECT_EQ(CommandOutput(std::string(kPgnExtract) + " -r -s --quiet " + split + " 2>&1"), "");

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
  // 1.e4 has the most games of the first moves; the others follow as
  // variations. Of the 185 games that open with it (pgn-extract's count of
  // the file), White won 85, 18 were drawn and Black won 82.
  EXPECT_EQ(moves.find("{24 plies, moves that at least 5 games reached} "
                       "1.e4 {185 games, White 45.9%, draws 9.7%, Black 44.3%, rating -0.71} (1.c4 {28 games"),
            0u);
  EXPECT_LT(moves.find("(1.c4 {28 games"), moves.find("(1.d4 {21 games"));
  // The French is reached after 1.d4 e6 2.e4 too; it goes on after 1.e4,
  // where the table's walk meets it first.
  EXPECT_NE(moves.find("2.e4 {3 games, White 33.3%, draws 33.3%, Black 33.3%, rating -0.71} {transposes to 1.e4 e6 "
                       "2.d4})"),
            std::string::npos);
}

// Each kept move once, the table's rows exactly; a transposition names the
// line where its position's moves are written; games that go on from a
// position begin there and say where from.
TEST_F(TreeExport, PgnWritesEveryKeptMoveOnceInOneGameOrInSeveral) {
  const std::set<std::pair<int32_t, int32_t>> table = TableMoves();
  for (const char* name : {"tree.pgn", "split.pgn"}) {
    SCOPED_TRACE(name);
    const PgnReading r = ReadBack(Contents(folder_ / name));
    EXPECT_EQ(r.moves, table);
    EXPECT_EQ(r.moveCount, static_cast<int64_t>(table.size()));
    EXPECT_FALSE(r.transposedTo.empty());
    for (const auto& [position, line] : r.transposedTo) {
      ASSERT_EQ(r.lineOf.count(position), 1u) << line;
      EXPECT_EQ(r.lineOf.at(position), line);
    }
  }
  EXPECT_EQ(pgnCounts_.moves, tsvCounts_.moves);
  EXPECT_EQ(splitCounts_.moves, tsvCounts_.moves);
  EXPECT_EQ(ReadBack(Contents(folder_ / "tree.pgn")).gameBytes.size(), 1u);
  // Each game within the size asked for, but for its tags and the line it
  // names first.
  const PgnReading split = ReadBack(Contents(folder_ / "split.pgn"));
  EXPECT_GT(split.gameBytes.size(), 3u);
  for (std::size_t bytes : split.gameBytes) EXPECT_LE(bytes, kSplitGameBytes + 600) << bytes;
}

}  // namespace
