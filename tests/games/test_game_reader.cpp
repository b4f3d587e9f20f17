/*
 * Loads real collections and small files written for the purpose, and compares the stored games,
 * the console text and the returned message with what is expected; tables at the end check result
 * tokens, the search for White's first move and the written form of a game. LoadGames fills the
 * one store behind Games(), so the usual order is to capture the console, load, look at the
 * entries and call FreeGames. Limits and the thread count outlast a test too, so the tests that
 * change them set them back straight after the load.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../report_capture.h"
#include "game_fixtures.h"
#include "games/game_store.h"
#include "support/table_limits.h"

namespace {

// Reports of a game that cannot be read, of text after the last game and of the game limit end
// with this prompt; the Ctrl-Z note and the count of set-up games do not.
const std::string kPause = "\n\n Press Enter to continue... ";

std::string Location(int line, int games) {
  return "\nError in game text at or about Line " + std::to_string(line) + ", Game " +
         std::to_string(games) + " or " + std::to_string(games + 1) + "\n";
}

// Every stored game: the move section starts at a "1" and is followed by one
// separator and a result token that ends the text.
void ExpectWellFormed(const GameStore& store) {
  for (int g = 0; g < store.count; ++g) {
    const GameEntry& e = store.entries[g];
    SCOPED_TRACE("game " + std::to_string(g + 1));
    // Stops here if the section runs past the text, because the checks below index at its start
    // and its end.
    ASSERT_LT(e.moveStart + e.moveLength, static_cast<int>(e.text.size()));
    EXPECT_EQ(e.text[e.moveStart], '1');
    char separator = e.text[e.moveStart + e.moveLength];
    EXPECT_TRUE(separator == ' ' || separator == '\r');
    int tokenLength = 0;
    GameResult result;
    // Without a CR, rfind gives npos and adding 1 wraps it to 0, so a one-line game is taken whole
    // as its last line.
    std::string lastLine = e.text.substr(e.text.rfind('\r') + 1);
    ASSERT_TRUE(IsTerminatorLine(lastLine, tokenLength, result));
    // The parts must add up to the whole text. For the St.Louis game further down that is 18 + 17
    // + 1 + 3 = 39: start, moves, separator and the token 1/2.
    EXPECT_EQ(e.moveStart + e.moveLength + 1 + tokenLength, static_cast<int>(e.text.size()));
    EXPECT_EQ(result, e.result);
    EXPECT_LE(e.text.size(), static_cast<std::size_t>(MaxGameText));
  }
}

struct CorpusCase {
  const char* file;
  int games;
};
// Keeps test names readable and stable.
void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.file; }

class CorpusLoad : public testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusLoad, EveryGameIsStoredQuietly) {
  ReportCapture console;
  // A marker value: a successful load has to leave the message as it was.
  std::string message = "untouched";
  ASSERT_TRUE(LoadGames(TestData(GetParam().file), message));
  EXPECT_EQ(message, "untouched");
  EXPECT_EQ(Games().count, GetParam().games);
  EXPECT_EQ(console.Output(), "");
  ExpectWellFormed(Games());
  FreeGames();
  EXPECT_EQ(Games().count, 0);
}

INSTANTIATE_TEST_SUITE_P(Collections, CorpusLoad,
                         testing::Values(CorpusCase{"London1851.pgn", 251}, CorpusCase{"Capablanca.pgn", 597},
                                         CorpusCase{"Morphy.pgn", 211}, CorpusCase{"WorldChamp1886.pgn", 20},
                                         CorpusCase{"Lasker.pgn", 95}, CorpusCase{"CURIO.pgn", 274},
                                         CorpusCase{"Tal.pgn", 20},
                                         // 91 games, one of them with its Event tag's "[" missing.
                                         CorpusCase{"tata-2017.pgn", 91}));

TEST(LoadGames, FirstGameOfACollectionIsStoredAsWritten) {
  ReportCapture console;
  std::string message;
  ASSERT_TRUE(LoadGames(TestData("Tal.pgn"), message));
  const GameEntry& first = GameAt(1);
  // Tag lines joined by CR, move numbers closed up to their moves.
  EXPECT_EQ(first.text.substr(0, 1), "[");
  EXPECT_EQ(first.text.find('\n'), std::string::npos);
  EXPECT_EQ(first.text.find(". "), std::string::npos);
  EXPECT_EQ(first.text.substr(first.moveStart, 4), "1.e4");
  FreeGames();
}

// The number of games doubles as the expected outcome: with 0 the load must return false,
// otherwise true even if other games were dropped. The name becomes both the file name and the
// test name, so it has to be unique in the table and made of letters and digits.
struct LoadCase {
  const char* name;
  std::string bytes;
  int games;
  std::string console;
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadFixture : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadFixture, StoresGamesAndReportsDroppedOnes) {
  const LoadCase& c = GetParam();
  std::string path = WriteFixture(std::string(c.name) + ".pgn", c.bytes);
  ReportCapture console;
  std::string message;
  bool loaded = LoadGames(path, message);
  EXPECT_EQ(loaded, c.games > 0);
  if (!loaded) {
    EXPECT_EQ(message, "No games to get");
  }
  EXPECT_EQ(Games().count, c.games);
  EXPECT_EQ(console.Output(), c.console);
  ExpectWellFormed(Games());
  FreeGames();
}

const std::string kGame = "[Event \"a\"]\n\n1.e4 e5 2.Nf3 1-0\n";

INSTANTIATE_TEST_SUITE_P(
    Reader, LoadFixture,
    testing::Values(
        LoadCase{"TagsOnly", "[Event \"x\"]\n[Result \"1-0\"]\n1-0\n", 0,
                 Location(3, 0) + "\nMove 1 not found" + kPause},
        LoadCase{"BlankLinesAfterLastGame", kGame + "\n\n  \n", 1, ""},
        LoadCase{"CommentAfterLastGame", kGame + kGame + "\n{the end}\n", 2,
                 "\nNon-blank text follows last game" + kPause},
        LoadCase{"NoLineEndAfterLastToken", kGame + "1.d4 d5 0-1", 2, ""},
        LoadCase{"CarriageReturnsOnly", "[E \"a\"]\r\r1.e4 e5\r1/2-1/2\r1.d4 *\r", 2, ""},
        LoadCase{"CtrlZEndsTheInput", kGame + "\x1a" + "not read\n", 1,
                 "\n Reading stopped at a Ctrl-Z on line 4; the text after it was not read (--large reads on)\n"},
        LoadCase{"CtrlZAtTheEnd", kGame + "\x1a\r\n \x1a", 1, ""},
        LoadCase{"LineNumbersCountBlankLines", kGame + "\n\n[Event \"b\"]\n1.c5 0-1\n\n" + kGame, 2,
                 Location(7, 1) + "\nMove 1 not found" + kPause},
        LoadCase{"ResultTagDoesNotEndAGame", "[Result \"1-0\"]\n1.e4 e5 *\n", 1, ""},
        LoadCase{"LowerCaseDrawRunsOn", "1.e4 e5 draw\n1.d4 d5 1-0\n", 1, ""},
        // Games from a set-up position are counted, not stored, also when their
        // moves do not begin with White's first move.
        LoadCase{"SetUpPositionsLeftOut",
                 "[FEN \"8/8/8/8/8/8/8/K6k b - - 0 1\"]\n\n1... Kg1 2.Kb1 *\n" + kGame +
                     "[Event \"b\"]\n[SetUp \"1\"]\n[FEN \"8/8/8/8/8/8/8/K6k w - - 0 30\"]\n30.Kb1 *\n" + kGame,
                 2, "\n Games from a set-up position left out: 2\n"},
        LoadCase{"OnlySetUpPositions", "[SetUp \"1\"]\n1.e4 e5 1-0\n", 0,
                 "\n Games from a set-up position left out: 1\n"},
        // SetUp "0" is the usual starting position; a FEN in a comment is no tag.
        LoadCase{"NoSetUpTag", "[SetUp \"0\"]\n1.e4 e5 1-0\n[Event \"[FEN x]\"]\n1.d4 {[FEN \"x\"]}\n[FEN \"x\"]\n1-0\n", 2, ""},
        // The part of an over-long line beyond its limit is skipped, not read as a line.
        LoadCase{"LongLineIsCut", kGame + std::string(70000, 'x') + " 1-0\n" + kGame, 2,
                 Location(4, 1) + "\nToo much game text preceding terminator" + kPause}),
    [](const testing::TestParamInfo<LoadCase>& param) { return std::string(param.param.name); });

TEST(LoadGames, LowerCaseDrawJoinsTheNextGame) {
  std::string path = WriteFixture("draw.pgn", "1.e4 e5 draw\n1.d4 d5 1-0\n");
  ReportCapture console;
  std::string message;
  ASSERT_TRUE(LoadGames(path, message));
  // Lower-case draw without parentheses is no result token, so the game runs on to the 1-0 of the
  // next line, and that token gives the result of the joined text.
  EXPECT_EQ(GameAt(1).text, "1.e4 e5 draw\r1.d4 d5 1-0");
  EXPECT_EQ(GameAt(1).result, GameResult::WhiteWins);
  FreeGames();
}

// A game left out takes no number: the next stored game is game 1, and a
// later error names the games stored so far.
TEST(LoadGames, GamesAfterASetUpGameKeepConsecutiveNumbers) {
  std::string path = WriteFixture("setup_numbers.pgn", "[SetUp \"1\"]\n1.e4 e5 1-0\n" + kGame +
                                                           "[Event \"b\"]\n1.c5 0-1\n[Event \"c\"]\n1.d4 d5 *\n");
  ReportCapture console;
  std::string message;
  ASSERT_TRUE(LoadGames(path, message));
  ASSERT_EQ(Games().count, 2);
  EXPECT_EQ(GameAt(1).text, "[Event \"a\"]\r1.e4 e5 2.Nf3 1-0");
  EXPECT_EQ(GameAt(2).text, "[Event \"c\"]\r1.d4 d5 *");
  EXPECT_EQ(console.Output(),
            Location(7, 1) + "\nMove 1 not found" + kPause + "\n Games from a set-up position left out: 1\n");
  FreeGames();
}

TEST(LoadGames, MoveNumbersLoseTheirBlanks) {
  std::string path = WriteFixture("blanks.pgn", "[Site \"St. Louis\"]\n1. e4 e5 2 . Nf3 Nc6 1/2\n");
  ReportCapture console;
  std::string message;
  ASSERT_TRUE(LoadGames(path, message));
  const GameEntry& game = GameAt(1);
  EXPECT_EQ(game.text, "[Site \"St.Louis\"]\r1.e4 e5 2.Nf3 Nc6 1/2");
  // The tag line has 17 characters once its blank is gone, and its CR makes the move section start
  // at 18. The length of 17 leaves out the blank before 1/2.
  EXPECT_EQ(game.moveStart, 18);
  EXPECT_EQ(game.moveLength, 17);
  EXPECT_EQ(game.result, GameResult::Draw);
  FreeGames();
}

// A game text of the given length, counted with its CR separators.
std::string GameOfLength(std::size_t length) {
  std::string last = "1.e4 e5 1-0";
  // One is taken off for the CR that will join the two lines: for 7000 this is 7000 - 11 - 1 =
  // 6988. The length must be at least 12, since the unsigned subtraction would wrap below that.
  std::string comment(length - last.size() - 1, 'c');
  return comment + "\n" + last + "\n";
}

TEST(LoadGames, GameTextLimitIsSevenThousand) {
  struct {
    std::size_t length;
    int games;
  } cases[] = {{7000, 2}, {7001, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::string path = WriteFixture("long.pgn", GameOfLength(c.length) + kGame);
    ReportCapture console;
    std::string message;
    ASSERT_TRUE(LoadGames(path, message));
    EXPECT_EQ(Games().count, c.games);
    if (c.games == 2) {
      EXPECT_EQ(GameAt(1).text.size(), 7000u);
      EXPECT_EQ(console.Output(), "");
    } else {
      // The error is found on the result line; the game after it is read whole.
      EXPECT_EQ(console.Output(), Location(2, 0) + "\nToo much game text preceding terminator" + kPause);
      EXPECT_EQ(GameAt(1).text, "[Event \"a\"]\r1.e4 e5 2.Nf3 1-0");
    }
    FreeGames();
  }
}

TEST(LoadGames, StopsAtFourThousandGames) {
  const std::string exceed = "\nGames in file exceed 4000. Balance ignored." + kPause;
  // The notice is expected with exactly 4000 games as well as with one more: it goes with the
  // limit being reached, not with a further game being found.
  for (int games : {4000, 4001}) {
    SCOPED_TRACE(games);
    std::string bytes;
    for (int g = 0; g < games; ++g) bytes += "1.e4 e5 1-0\n";
    std::string path = WriteFixture("many.pgn", bytes);
    ReportCapture console;
    std::string message;
    ASSERT_TRUE(LoadGames(path, message));
    EXPECT_EQ(Games().count, 4000);
    EXPECT_EQ(console.Output(), exceed);
    FreeGames();
  }
}

// What a load on the given number of threads stored and wrote.
struct Loaded {
  std::string output;
  std::vector<std::string> texts;
};

// Takes the console text and copies of the game texts before FreeGames, so that two loads can be
// compared although both use the same store.
Loaded LoadOnThreads(const std::string& path, const char* threads) {
  setenv("QUARNEL_THREADS", threads, 1);
  ReportCapture console;
  std::string message;
  EXPECT_TRUE(LoadGames(path, message));
  unsetenv("QUARNEL_THREADS");
  Loaded loaded{console.Output(), {}};
  for (int g = 1; g <= Games().count; ++g) loaded.texts.push_back(GameAt(g).text);
  FreeGames();
  return loaded;
}

// The load on one thread is the reference for the load on seven. Equal texts in equal order and an
// identical console show that dividing the file changes neither the numbering nor the order of
// reports.
TEST(LoadGames, StretchesReadOnThreadsStoreAndReportAsOneReadDoes) {
  // Files of several stretches, with games that cannot be read in most of
  // them; one past four thousand games, where reading stops.
  for (int games : {1500, 4500}) {
    SCOPED_TRACE(games);
    std::string bytes;
    for (int g = 0; g < games; ++g) {
      bytes += "[Event \"Game " + std::to_string(g) + "\"]\n[Site \"St. Louis\"]\n\n";
      if (g % 400 == 17) {
        bytes += "Nf3 d5 g3 c5 Bg2 1-0\n\n";
      } else if (g % 700 == 300) {
        bytes += "1.e4 e5 " + std::string(MaxGameText, 'c') + "\n2.Nf3 Nc6 0-1\n\n";
      } else {
        bytes += "1. d4 Nf6 2. c4 e6 3. Nc3 Bb4 4. Qc2 O-O 5. a3 Bxc3+ 6. Qxc3 b6\n7. Bg5 Bb7 1/2-1/2\n\n";
      }
    }
    bytes += "text after the last game\n";
    const std::string path = WriteFixture("stretches.pgn", bytes);
    const Loaded one = LoadOnThreads(path, "1");
    const Loaded seven = LoadOnThreads(path, "7");
    EXPECT_EQ(seven.output, one.output);
    EXPECT_EQ(seven.texts, one.texts);
    EXPECT_EQ(one.output.find(Location(106, 17) + "\nMove 1 not found"), 0u) << one.output;
    EXPECT_NE(one.output.find("Too much game text"), std::string::npos);
    // Of the 4500 games 18 cannot be read, which still leaves more than 4000; reading stops at the
    // limit and does not get to the closing text. With 1500 games it does, and reports it.
    EXPECT_EQ(one.output.find("Non-blank text follows last game") == std::string::npos, games > 4000);
  }
}

TEST(LoadGames, FailuresGiveTheirMessage) {
  std::string empty = WriteFixture("empty.pgn", "");
  std::string onlyCtrlZ = WriteFixture("ctrlz.pgn", "\x1a");
  std::string folder = WriteFixture("x", "");
  // Cuts "/x" off the fixture's path, which leaves the folder it was written to.
  folder = folder.substr(0, folder.size() - 2);
  std::string missing = folder + "/missing.pgn";
  std::string longName = folder + "/" + std::string(200, 'n');
  struct {
    std::string name;
    std::string message;
  } cases[] = {
      {missing, "I/O Result : 002 Could not open " + missing},
      {empty + "/deeper", "I/O Result : 003 Could not open " + empty + "/deeper"},
      {folder, "I/O Result : 005 Could not open " + folder},
      {longName, ("I/O Result : 002 Could not open " + longName).substr(0, 255)},
      {empty, "File " + empty + " does not hold any games"},
      {onlyCtrlZ, "File " + onlyCtrlZ + " does not hold any games"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportCapture console;
    std::string message;
    EXPECT_FALSE(LoadGames(c.name, message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(Games().count, 0);
    EXPECT_EQ(console.Output(), "");
  }
}

// Large mode reads nothing but the mapping: a regular file that cannot be
// mapped (a kernel setting, here) says why, where the default mode reads it.
TEST(LoadGames, AFileThatCannotBeMappedSaysWhyInLargeMode) {
  const std::string setting = "/sys/kernel/mm/transparent_hugepage/enabled";
  if (access(setting.c_str(), R_OK) != 0) GTEST_SKIP() << setting << " is not there to read";
  ReportCapture console;
  std::string message;
  Limits() = kLargeLimits;
  EXPECT_FALSE(LoadGames(setting, message));
  Limits() = kDefaultLimits;
  EXPECT_EQ(message, "Could not map " + setting + ": No such device");
  EXPECT_EQ(Games().count, 0);
  // Emptied so that the text of the first failure cannot be mistaken for that of the second.
  message.clear();
  EXPECT_FALSE(LoadGames(setting, message));
  EXPECT_EQ(message, "No games to get");
}

// A large-mode load that keeps no game keeps what it left out: the run's
// end reports it before " No games to get".
TEST(LoadGames, ALoadThatKeepsNoGameKeepsTheGamesLeftOut) {
  // The first game has no move number and the second ends in a letter O, not a zero, so neither
  // can be stored: two games met, two listed as left out.
  const std::string path = WriteFixture("none.pgn", "[Event \"x\"]\n\ne4 e5 1-0\n\n[Event \"y\"]\n\n1.e4 e5 1-O\n");
  ReportCapture console;
  std::string message;
  Limits() = kLargeLimits;
  EXPECT_FALSE(LoadGames(path, message));
  Limits() = kDefaultLimits;
  EXPECT_EQ(message, "No games to get");
  EXPECT_EQ(Games().leftOut.read, 2);
  EXPECT_EQ(Games().leftOut.first.size(), 2u);
}

// The length covers the token with its parentheses: "(1-0)" gives 5 and "1-0" gives 3. Text after
// the token, such as a comment, keeps the line from ending the game.
TEST(IsTerminatorLine, LastWordMustBeAResultToken) {
  struct {
    const char* line;
    bool ends;
    int length;
    GameResult result;
  } cases[] = {
      {"1.e4 e5 1-0", true, 3, GameResult::WhiteWins},
      {"1-0", true, 3, GameResult::WhiteWins},
      {"{a fine game} 0-1", true, 3, GameResult::BlackWins},
      {"Nf3 1/2-1/2", true, 7, GameResult::Draw},
      {"1/2", true, 3, GameResult::Draw},
      {"e5 (1-0)", true, 5, GameResult::WhiteWins},
      {"(0-1)", true, 5, GameResult::BlackWins},
      {"(draw)", true, 6, GameResult::Draw},
      {"1:0", true, 3, GameResult::WhiteWins},
      {"0:1", true, 3, GameResult::BlackWins},
      {"0.5", true, 3, GameResult::Draw},
      {"(DRAW)", true, 6, GameResult::Draw},
      {"Kh1 *", true, 1, GameResult::Unknown},
      {"DRAW", true, 4, GameResult::Draw},
      {"Draw", true, 4, GameResult::Draw},
      {"\xBD-\xBD", true, 3, GameResult::Draw},
      {"\xAB-\xBB", true, 3, GameResult::Draw},
      {"+-+", true, 3, GameResult::Draw},
      {"4:4", true, 3, GameResult::Draw},
      {"1-0 {comment}", false, 0, GameResult::Unknown},
      {"e5 draw", false, 0, GameResult::Unknown},
      {"1-0.", false, 0, GameResult::Unknown},
      {"[Result \"1-0\"]", false, 0, GameResult::Unknown},
      {"[Result 1-0]", false, 0, GameResult::Unknown},
      {"", false, 0, GameResult::Unknown},
      {"2-1", false, 0, GameResult::Unknown},        // inside "1/2-1/2" but no token
      {"1/2-1/2x", false, 0, GameResult::Unknown},   // longer than any token
      {"e4 1-0x", false, 0, GameResult::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    int length = 0;
    GameResult result = GameResult::Unknown;
    EXPECT_EQ(IsTerminatorLine(c.line, length, result), c.ends);
    if (c.ends) {
      EXPECT_EQ(length, c.length);
      EXPECT_EQ(result, c.result);
    }
  }
}

// The answer is the index of the 1, or -1. The move has to be one White can make from the starting
// position, so 1.c5, 1.Bb5 and 1.g1h4 are refused. The 1 in the Round tag is passed over: 12 is
// the place after the tag's 11 characters and its CR. The dot may be missing, which is why "see 1
// Nf3 or 1.e4" gives 4.
TEST(FindFirstMove, RecognisesWhitesFirstMove) {
  struct {
    const char* text;
    int index;
  } cases[] = {
      {"1.e4 e5", 0},          {"1 e4 e5", 0},         {"1.d3", 0},
      {"1.Nf3 d5", 0},         {"1.Na3", 0},           {"1.e2e4", 0},
      {"1.g1f3", 0},           {"1.b1-c3", 0},         {"1. e4", 0},
      {"1.\te4", 0},           {"1  e4", 0},           {"\t1.e4", 1},
      {"[Round \"1\"]\r1.e4", 12},                     {"[Date \"1851.1.1\"]\r1.d4", 18},
      {"1...e5", -1},          {"1.c5", -1},           {"1.Bb5", -1},
      {"1.e5", -1},            {"1 . e4", -1},         {"11.e4", -1},
      {"21.Nf3", -1},          {"x1.e4", -1},          {"x1.g1f3", 1},
      {"1.g1h4", -1},          {"1.b1-c4", -1},        {"", -1},
      {"1.", -1},              {"see 1 Nf3 or 1.e4", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FindFirstMove(c.text), c.index);
  }
}

std::string WrittenForm(const std::string& text) {
  std::string bytes = "kept";
  WriteGameText(bytes, text);
  EXPECT_EQ(bytes.substr(0, 4), "kept");  // appended, nothing before it touched
  return bytes.substr(4);
}

// CR and the byte FF both come out as CR LF. An empty line is put in where the moves follow a tag
// line directly, so the row with {note} between them has none. The literal with FF is in two
// pieces because the hex escape would otherwise take in the following 1 as a further digit.
TEST(WriteGameText, WritesFileForm) {
  struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"[Event \"x\"]\r1.e4 e5 1-0", "\r\n[Event \"x\"]\r\n\r\n1.e4 e5 1-0\r\n"},
      {"[A \"b\"]\r{note}\r1.e4 1-0", "\r\n[A \"b\"]\r\n{note}\r\n1.e4 1-0\r\n"},
      {"[A \"b\"]\r[C \"d\"]\r1.e4\r1-0", "\r\n[A \"b\"]\r\n[C \"d\"]\r\n\r\n1.e4\r\n1-0\r\n"},
      {"1.e4 e5 1-0", "\r\n1.e4 e5 1-0\r\n"},
      {"1.e4\xFF" "1-0", "\r\n1.e4\r\n1-0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WrittenForm(c.text), c.written);
  }
}

}  // namespace
