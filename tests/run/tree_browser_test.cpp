/*
 * Drives the tree browser as a user would, with scripted lines of input and captured output, after
 * first checking how a single entry is classified. The Browse fixture writes a small tree straight
 * into the run's tables, so nothing is loaded or analysed beforehand. Run passes the typed lines
 * to BrowseTree, and the tests compare the output as a whole or, through ExpectInOrder, by pieces
 * in sequence. Settings, tables, console streams and the end handler belong to the whole process,
 * so SetUp has to set them before each test and TearDown takes the streams and the handler out
 * again.
 */
#include "run/tree_browser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "games/game_store.h"
#include "run/candidate_table.h"
#include "run/console_window.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "tree/position_table.h"
#include "tree/rating_table.h"
#include "tree/transition_table.h"
#include "run/exit_codes.h"
#include "tree/tree_counts.h"

namespace {

TEST(ClassifyEntry, ChoicesCommandsAndRejections) {
  struct Case {
    std::string entry;
    int16_t candidates;
    EntryKind kind;
    int16_t choice;
    char command;
  };
  // The number of candidates decides as much as the text: an empty entry means choice 1 when there
  // are 3 candidates, but is out of range when there are none, while 0 is accepted even then.
  // 65537 would become 1 if cut to 16 bits and so pass for a valid choice; the 20-digit entry does
  // not fit in 64 bits either. A lone space is a command, but a space or a minus before a digit
  // makes the entry NotSingle.
  const Case cases[] = {
      {"", 3, EntryKind::Choice, 1, 0},
      {"3", 3, EntryKind::Choice, 3, 0},
      {"0", 3, EntryKind::Choice, 0, 0},
      {"000", 0, EntryKind::Choice, 0, 0},
      {"02", 3, EntryKind::Choice, 2, 0},
      {"", 0, EntryKind::OutOfRange, 0, 0},
      {"4", 3, EntryKind::OutOfRange, 0, 0},
      {"12", 3, EntryKind::OutOfRange, 0, 0},
      {"65537", 15, EntryKind::OutOfRange, 0, 0},
      {"99999999999999999999", 15, EntryKind::OutOfRange, 0, 0},
      {"q", 3, EntryKind::Command, 0, 'Q'},
      {"?", 3, EntryKind::Command, 0, '?'},
      {" ", 3, EntryKind::Command, 0, ' '},
      {"ab", 3, EntryKind::NotSingle, 0, 0},
      {" 1", 3, EntryKind::NotSingle, 0, 0},
      {"-1", 3, EntryKind::NotSingle, 0, 0},
  };
  for (const Case& c : cases) {
    BrowserEntry e = ClassifyEntry(c.entry, c.candidates);
    EXPECT_EQ(e.kind, c.kind) << "'" << c.entry << "'";
    // The choice and the command are compared only for the kind that uses them; for the other
    // kinds the table's zeros are fillers and promise nothing.
    if (c.kind == EntryKind::Choice) {
      EXPECT_EQ(e.choice, c.choice) << "'" << c.entry << "'";
    }
    if (c.kind == EntryKind::Command) {
      EXPECT_EQ(e.command, c.command) << "'" << c.entry << "'";
    }
  }
}

// A position's number is its place in the list given to Build, counted from 1; order is the
// separate number under which the moves are indexed.
struct Node {
  int16_t order;
  int16_t white, draws, black, occurrences, firstGame;
  double rating;
};
// Both ends are position numbers, not order numbers; Build looks the order numbers up.
struct Edge {
  int16_t from, to;
  std::string move;
};

// Thrown by the end handler to unwind out of BrowseTree, so that a run that ends the program comes
// back to Run with its exit code and the test process lives on.
struct ProgramEnded {
  int exitCode;
};

// A small analysed tree put straight into the run's tables. Order numbers
// differ from position numbers, so that walking by the wrong one shows.
class Browse : public ::testing::Test {
protected:
  void SetUp() override {
    Settings() = RunSettings{};
    Settings().inputFileName = "small.pgn";
    Settings().minimumGames = 2;
    State() = RunState{};
    Counts() = TreeCounts{};
    Games().entries.clear();
    // Three entries for two games, since games are numbered from 1.
    Games().entries.resize(3);
    Games().count = 2;
    GameAt(1).text = "[White \"A\"]\r1.e4 e5 1-0";
    GameAt(2).text = "[White \"B\"]\r1.d4 0-1";
    // 1 start, 2 after e4, 3 after d4, 4 after e4 e5, 5 the end marker.
    Build({{1, 3, 1, 1, 5, 1, 0.5},
           {3, 2, 1, 0, 3, 1, 1.5},
           {2, 1, 0, 1, 2, 2, -77.77},
           {4, 1, 1, 0, 2, 1, 0.5},
           {5, 0, 0, 0, 1, 0, -77.77}},
          {{1, 2, "e4"}, {1, 3, "d4"}, {2, 4, "e5"}, {2, 5, "*END*"}, {4, 5, "*END*"}});
    SetEndHandler([](int code, bool) { throw ProgramEnded{code}; });
  }
  // Run gives the console streams that are local to it and gone once it returns, so the pointers
  // must not outlast the test. The throwing handler goes too, as nothing outside Run catches what
  // it throws.
  void TearDown() override {
    SetConsoleStreams(nullptr, nullptr);
    SetEndHandler(nullptr);
  }

  // Replaces the whole tree, so a test may call it again. Position records count from 0, but the
  // index, ratings, paths and transitions count from 1, hence the extra element in each. In the
  // SetUp tree the second edge, from 1 to 3 by d4, becomes transition 2 with order numbers 1 and 2
  // and move text 2, because position 3 has order 2.
  void Build(const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
    nodes_ = nodes;
    PositionTable& positions = Positions();
    positions.records.assign(nodes.size(), PositionRecord{});
    positions.index.assign(nodes.size() + 1, PositionIndexEntry{});
    Ratings().entries.assign(nodes.size() + 1, Rating{});
    Ratings().paths.assign(nodes.size() + 1, PathTally{});
    for (std::size_t k = 1; k <= nodes.size(); ++k) {
      const Node& n = nodes[k - 1];
      PositionRecord& r = positions.records[k - 1];
      r = PositionRecord{};
      Ratings().paths[k] = {n.white, n.draws, n.black};
      r.occurrences = n.occurrences;
      r.firstGame = n.firstGame;
      positions.index[k] = {n.order};
      Ratings().entries[k].rating = n.rating;
    }
    positions.slots[0].fill = static_cast<int16_t>(nodes.size());
    TransitionTable& table = Transitions();
    table.records.assign(kMaxTransitions + 1, Transition{});
    // Text 0 stays blank, so the text of edge t lands at index t.
    table.texts.assign(1, MoveText{});
    for (std::size_t t = 1; t <= edges.size(); ++t) {
      const Edge& e = edges[t - 1];
      table.texts.push_back(MakeMoveText(e.move));
      table.records[t] = {e.from, e.to, nodes[e.from - 1].order, nodes[e.to - 1].order,
                          static_cast<int16_t>(table.texts.size() - 1)};
    }
    // Has to follow the loop, since it indexes the finished records by their order numbers.
    IndexMovesByOrder(table, static_cast<int32_t>(edges.size()));
    Counts().transitions = static_cast<int16_t>(edges.size());
    Counts().uniquePositions = static_cast<int16_t>(nodes.size());
  }

  // The printed row of the move from position from to position to.
  std::string Row(int v, int16_t to, const std::string& move) const {
    // The expected row comes from FormatCandidateRow itself, so these tests check which rows
    // appear, with what figures and in what sequence, but not the column layout.
    const Node& n = nodes_[to - 1];
    Candidate c;
    c.moveText = move;
    c.occurrences = n.occurrences;
    c.whiteWins = n.white;
    c.draws = n.draws;
    c.blackWins = n.black;
    c.rating = n.rating;
    return FormatCandidateRow(v, c) + "\n";
  }

  std::string Run(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    SetConsoleStreams(&in, &out);
    try {
      BrowseTree();
    } catch (const ProgramEnded& ended) {
      // Nothing here sets this back to false, so a test that calls Run again after an ended run
      // must clear it first.
      ended_ = true;
      exitCode_ = ended.exitCode;
    }
    return out.str();
  }

  std::vector<Node> nodes_;
  bool ended_ = false;
  int exitCode_ = -1;
};

// Expected when browsing begins and again after help, a restart or a jump, but not after an
// ordinary move or a rejected entry; its presence in an expected text therefore tells these paths
// apart.
const std::string kHeader =
    "\n                    Total Possible Paths\n\n"
    "               Total  White       Black\n"
    "              Boards  Wins  Draws  Wins    W %   D %   B %    Rate\n";

// Checks that the pieces appear in this order.
void ExpectInOrder(const std::string& output, const std::vector<std::string>& pieces) {
  std::size_t at = 0;
  for (const std::string& piece : pieces) {
    std::size_t found = output.find(piece, at);
    ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": [" << piece << "]\n" << output;
    // The search goes on behind the piece just found, so a piece listed twice must be printed
    // twice. Other text may lie between pieces, which is why tests that need something absent look
    // for it separately.
    at = found + piece.size();
  }
}

// The entries are Enter for e4, 1 for e5, 1 for the end marker, Enter at the prompt of the end
// view, and q. The end marker is offered as a candidate like a move, but is written as * in the
// line.
TEST_F(Browse, WalkToTheEndOfALineAndRestart) {
  std::string start = "\n White 1.\n" + Row(1, 2, "e4") + Row(2, 3, "d4") + " > ";
  std::string expected = kHeader + start +
                         "\n Black 1...\n" + Row(1, 4, "e5") + Row(2, 5, "*END*") + " > " +
                         "\n White 2.\n" + Row(1, 5, "*END*") + " > " +
                         "\n1.e4 e5 *\n"
                         "\n[White \"A\"]\n1.e4 e5 1-0\n\n"
                         " (Enter) or type s-save, d-display > "
                         "\n Restarting\n" +
                         kHeader + start;
  EXPECT_EQ(Run("\n1\n1\n\nq\n"), expected);
  // Quitting returns from BrowseTree and does not go through the end handler.
  EXPECT_FALSE(ended_);
}

TEST_F(Browse, RejectedEntriesShowTheSamePlyAgain) {
  std::string start = "\n White 1.\n" + Row(1, 2, "e4") + Row(2, 3, "d4") + " > ";
  std::string expected = kHeader + start +
                         "\n Choice must be in the range 0 to 2\n" + start +
                         "\n Options must be specified with a single character.\n Enter ? for help.\n" + start;
  EXPECT_EQ(Run("12\nab\n0\n"), expected);
}

TEST_F(Browse, HelpForAnyOtherCharacter) {
  std::string start = "\n White 1.\n" + Row(1, 2, "e4") + Row(2, 3, "d4") + " > ";
  std::string help =
      "\n Valid Options:\n\n"
      "   Q - Quit                    A - About\n"
      "   L - show Line               S - Save line\n"
      "   G - show line and Game      V - save line and game\n"
      "   D - Display board\n"
      "   R - Restart from move 1\n"
      "   M - Mark\n"
      "   J - Jump to marked\n"
      "   1 to 2  - Select next line\n"
      "\n Pressing Enter without making an entry is the same as Line Choice 1\n\n"
      " Current file is small.pgn.  Depth,rate is 24,2\n"
      "\n Press Enter to continue... ";
  for (std::string key : {"h", "?", "x"}) {
    // The empty line answers the help text's own prompt; without it the Q would be used up there.
    EXPECT_EQ(Run(key + "\n\nQ\n"), kHeader + start + help + kHeader + start) << key;
  }
}

TEST_F(Browse, MarkAndJump) {
  // Mark after 1.e4, go on to e5, jump back; after a restart no mark is left.
  std::string afterE4 = "\n Black 1...\n" + Row(1, 4, "e5") + Row(2, 5, "*END*") + " > ";
  // The second l shows that the jump also cuts the line back: 1.e4 e5 before it, 1.e4 after it.
  std::string output = Run("1\nm\n1\nl\nj\nl\nr\nj\nq\n");
  ExpectInOrder(output, {afterE4, " marked checkpoint\n" + afterE4, "\n White 2.\n", "\n1.e4 e5 *\n",
                         "\n White 2.\n", kHeader + afterE4, "\n1.e4 *\n" + afterE4, kHeader,
                         "\n White 1.\n", " no item marked\n\n White 1.\n"});
  // A mark at the ply shown is a mark: J goes back to the same ply.
  std::string start = "\n White 1.\n" + Row(1, 2, "e4") + Row(2, 3, "d4") + " > ";
  EXPECT_EQ(Run("m\nj\nq\n"), kHeader + start + " marked checkpoint\n" + start + kHeader + start);
}

TEST_F(Browse, EndOfLineOffersTheMark) {
  std::string endView = "\n1.e4 *\n\n[White \"A\"]\n1.e4 e5 1-0\n\n (Enter) or type s-save, d-display > ";
  std::string afterE4 = "\n Black 1...\n" + Row(1, 4, "e5") + Row(2, 5, "*END*") + " > ";
  // Marked at the first ply, *END* after 1.e4: yes jumps to the mark.
  std::string yes = Run("m\n1\n2\n\ny\nq\n");
  ExpectInOrder(yes, {afterE4, endView, "\n Jump to marked? y/n > ", kHeader, "\n White 1.\n"});
  EXPECT_EQ(yes.find("Restarting"), std::string::npos);
  // No restarts instead, and so does the end of a line without a mark.
  for (std::string input : {"m\n1\n2\n\nn\nq\n", "1\n2\n\nq\n"}) {
    std::string output = Run(input);
    ExpectInOrder(output, {endView, "\n Restarting\n" + kHeader + "\n White 1.\n"});
  }
  // ExpectInOrder would let an extra question between its pieces pass, so its absence without a
  // mark is checked here.
  EXPECT_EQ(Run("1\n2\n\nq\n").find("Jump to marked"), std::string::npos);
  // J at the prompt of the end view does nothing more: the question follows.
  std::string answeredJ = Run("m\n1\n2\nj\nn\nq\n");
  ExpectInOrder(answeredJ, {endView, "\n Jump to marked? y/n > \n Restarting\n"});
  EXPECT_EQ(answeredJ.find("no item marked"), std::string::npos);
}

TEST_F(Browse, GameViewAndItsPrompt) {
  // The rows are kept without the prompt, so that joining them directly to the header or to the
  // message shows that no prompt was printed between. The entry " j " counts as J: blanks around
  // an answer are ignored at this prompt, unlike in ClassifyEntry.
  std::string rowsE4 = "\n Black 1...\n" + Row(1, 4, "e5") + Row(2, 5, "*END*");
  std::string view = "\n1.e4 *\n\n[White \"A\"]\n1.e4 e5 1-0\n\n (Enter) or type s-save, d-display > ";
  // J at the prompt of G is done next without reading an entry: it jumps to
  // the mark, or reports that there is none. Any other answer beeps.
  ExpectInOrder(Run("m\n1\ng\nj\nq\n"), {view + rowsE4 + kHeader + "\n White 1.\n"});
  ExpectInOrder(Run("1\ng\n j \nq\n"), {view + rowsE4 + " no item marked\n" + rowsE4 + " > "});
  ExpectInOrder(Run("1\ng\nzz\nq\n"), {view + "\a" + rowsE4 + " > "});
}

TEST_F(Browse, NothingToShowBeforeTheFirstMove) {
  std::string start = "\n White 1.\n" + Row(1, 2, "e4") + Row(2, 3, "d4") + " > ";
  // G still prints the empty line, as 1*, before it reports that there is no game; V reports it at
  // once.
  std::string expected = kHeader + start + "\n1*\n\n no game selected\n" + start + "\n\n no game selected\n" + start;
  EXPECT_EQ(Run("g\nv\nq\n"), expected);
}

TEST_F(Browse, PositionWithoutCandidates) {
  // After 1.d4 nothing goes on.
  std::string expected = "\n Black 1...\n > \n Choice must be in the range 0 to 0\n\n Black 1...\n > ";
  // Enter stands for choice 1, which does not exist here, so it is rejected with the range 0 to 0;
  // the line can still be shown.
  std::string output = Run("2\n\nl\nq\n");
  ExpectInOrder(output, {expected, "\n1.d4 *\n\n Black 1...\n > "});
}

TEST_F(Browse, SavesFromTheBrowser) {
  namespace fs = std::filesystem;
  fs::path original = fs::current_path();
  fs::path dir = fs::temp_directory_path() / ("quarnel_browse_save_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The lines file is created under a relative name, so the test works in a directory of its own,
  // with the process number in its name to keep parallel runs apart.
  fs::current_path(dir);
  // S at the game prompt saves the game but leaves the file to be chosen
  // again; S of the browser keeps the choice, so the third save only asks
  // whether to keep the file.
  std::string output = Run("1\ng\ns\n\none\ns\n\na\ntwo\ns\n\nthree\nq\n");
  std::ifstream file("LinesQ7.txt", std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Both this check and the reading above use relative names, so they must come before the old
  // directory is restored and this one is deleted.
  bool workFileLeft = fs::exists("~inesQ7.txt");
  fs::current_path(original);
  fs::remove_all(dir);
  // Each save goes in front of the earlier ones, so the titles read three, two, one. Only the
  // first was made at the game prompt, and only it carries the game.
  EXPECT_EQ(bytes,
            "\r\nthree\r\n1.e4 *\r\n\r\ntwo\r\n1.e4 *\r\n\r\none\r\n1.e4 *\r\n"
            "\r\n[White \"A\"]\r\n\r\n1.e4 e5 1-0\r\n");
  EXPECT_FALSE(workFileLeft);
  // After the first save the file is named in full.
  const std::string full = (dir / "LinesQ7.txt").string();
  ExpectInOrder(output, {" Line file > LinesQ7.txt", " " + full + " written", " Line file > " + full,
                         " already exists", " " + full + " prepended", " press Enter to write to > " + full,
                         " " + full + " prepended\n\n Black 1...\n"});
}

// Position 1 gets count moves, to positions 2 up to count + 1, so with 15 the last row leads to
// position 16 by m16. With 16 the run ends with kExitIncomplete before any ply is shown.
TEST_F(Browse, FifteenCandidatesButNotSixteen) {
  for (int16_t count : {15, 16}) {
    std::vector<Node> nodes = {{1, 1, 0, 0, 1, 1, -77.77}};
    std::vector<Edge> edges;
    for (int16_t k = 2; k <= count + 1; ++k) {
      nodes.push_back({k, 1, 0, 0, 1, 1, -77.77});
      edges.push_back({1, k, "m" + std::to_string(k)});
    }
    Build(nodes, edges);
    ended_ = false;
    std::string output = Run(count == 15 ? "q\n" : "n\n");
    if (count == 15) {
      EXPECT_FALSE(ended_);
      EXPECT_NE(output.find(Row(15, 16, "m16")), std::string::npos);
    } else {
      EXPECT_TRUE(ended_);
      EXPECT_EQ(exitCode_, kExitIncomplete);
      EXPECT_NE(output.find("\n Too many candidates\n"), std::string::npos) << output;
      EXPECT_EQ(output.find("White 1."), std::string::npos);
    }
  }
}

}  // namespace
