#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../report_capture.h"
#include "game_fixtures.h"
#include "games/annotation_removal.h"
#include "games/game_store.h"
#include "games/move_text.h"

namespace {

TEST(StripAnnotations, BlanksAnnotationsAndSqueezes) {
  struct {
    const char* text;
    const char* cleaned;
  } cases[] = {
      {"1.e4 {best by test} e5 2.Nf3 $1 Nc6 (2...d6 3.d4) 3.Bb5 a6 1-0", "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 1-0"},
      {"1.e4 (1.d4 {a (b) [c] d} d5) e5 1-0", "1.e4 e5 1-0"},
      {"1.e4 e5 (1-0)", "1.e4 e5"},
      {"1.{x}e4 e5 1-0", "1. e4 e5 1-0"},
      {"1.e4 e5\r{a comment}\r2.Nf3 1-0", "1.e4 e5\r\r2.Nf3 1-0"},
      {"1.e4 {c}\r2.d4 $14\r*", "1.e4\r2.d4\r*"},
      {"1.e4 e5 $1\r2.Nf3 1-0", "1.e4 e5\r2.Nf3 1-0"},
      // A sign takes its digits only: the bracket after it opens a remark.
      {"1.e4 $1[x] e5 1-0", "1.e4 e5 1-0"},
      {"1.e4 e5 $1(1...c5 2.Nf3) 2.Nf3 1-0", "1.e4 e5 2.Nf3 1-0"},
      // A closer without its opener closes nothing.
      {"1.e4 ) e5 {c} d4 1-0", "1.e4 e5 d4 1-0"},
      // A comment is opaque: its brackets open and close nothing.
      {"1.e4 e5 2.Nf3 ({a)} 2.Nc3 Nf6) 2...Nc6 1-0", "1.e4 e5 2.Nf3 2...Nc6 1-0"},
      {"1.e4 {see 1959).} e5 (1...c5) 1-0", "1.e4 e5 1-0"},
      {"1.e4 e5 ; a line comment (\r2.Nf3 1-0", "1.e4 e5\r2.Nf3 1-0"},
      {"1.e4 {never closed e5 1-0", "1.e4"},
      {"1.e4\te5 1-0", "1.e4 e5 1-0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    StripAnnotations(text);
    EXPECT_EQ(text, c.cleaned);
  }
}

TEST(StripAnnotations, KeepsMoveNumbersAndSigns) {
  std::string text = "1.e4 {c} 1...e5! 2.Nf3 1-0";
  StripAnnotations(text);
  EXPECT_EQ(text, "1.e4 1...e5! 2.Nf3 1-0");
}

TEST(CleanMoveSection, AlsoTakesOutBlackMoveNumbersAndSigns) {
  struct {
    const char* section;
    const char* cleaned;
  } cases[] = {
      {"1.e4 {c} e5 2.Nf3 $1 Nc6 (2...d6 3.d4) 3.Bb5 1-0", "1.e4 e5 2.Nf3 Nc6 3.Bb5 1-0"},
      {"1.e4 { [%clk 0:03:00] } 1...e5 { [%clk 0:02:58] } 2.f4 1-0", "1.e4 e5 2.f4 1-0"},
      {"1.e4 {[%clk 0:02:59.9]} 1...e5 {[%clk 0:02:58.1]} *", "1.e4 e5 *"},
      {"1.e4 (1.d4 d5) 1...e5 1-0", "1.e4 e5 1-0"},
      {"1.e4 $2 1...e5 1-0", "1.e4 e5 1-0"},
      {"1.e4 {c}1...e5 1-0", "1.e4 e5 1-0"},
      {"12.Nf3 {c}\r12...Nc6 1-0", "12.Nf3\r Nc6 1-0"},            // at a line start
      {"12.Nf3 {c} 12...\rNc6 1-0", "12.Nf3\rNc6 1-0"},            // at a line end
      {"12.Nf3 {c} 12... Nc6 1-0", "12.Nf3 Nc6 1-0"},               // a comment after the number
      {"12.Nf3 {c} 12....Nc6 1-0", "12.Nf3 Nc6 1-0"},               // 12. ... Nc6 as read
      {"12.Nf3 12...Nc6 1/2-1/2", "12.Nf3 Nc6 1/2-1/2"},            // without any comment
      {"1.e4 e5 2.Nf3 2...\r1-0", "1.e4 e5 2.Nf3\r1-0"},
      {"1.e4! e5?! 2.Bb5!+ !? a6?? 1-0", "1.e4 e5 2.Bb5+ a6 1-0"},
      // Not Black move numbers: two dots, and digits inside a word.
      {"1.e4 1..e5 2.Bg5... 1-0", "1.e4 1..e5 2.Bg5... 1-0"},
  };
  EXPECT_FALSE(NeedsCleaning("1.e4 e5 2.Nf3 1/2-1/2"));
  std::string cleaned;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    CleanMoveSection(c.section, cleaned);
    EXPECT_EQ(cleaned, c.cleaned);
    // Games that need nothing are left as they are without being cleaned.
    if (cleaned != c.section) {
      EXPECT_TRUE(NeedsCleaning(c.section));
    }
  }
}

TEST(StripAnnotations, LeavesTheTextBeforeTheStartAlone) {
  std::string text = "[Annotator \"{x} (y)\"]\r{intro}  \r1.e4 {c} e5 1-0";
  StripAnnotations(text, text.find("1.e4"));
  EXPECT_EQ(text, "[Annotator \"{x} (y)\"]\r{intro}  \r1.e4 e5 1-0");
}

void FillStore(const std::vector<std::string>& texts) {
  GameStore& store = Games();
  store.entries.clear();
  store.entries.resize(MaxGames);
  store.count = static_cast<int16_t>(texts.size());
  for (std::size_t g = 0; g < texts.size(); ++g) {
    store.entries[g].text = texts[g];
    store.entries[g].moveStart = -7;  // shows whether the entry was recomputed
    store.entries[g].moveLength = -7;
  }
}

TEST(RecomputeMoveSection, TakesTheTokenLengthFromTheLastCharacter) {
  struct {
    const char* text;
    int16_t moveStart;
    int16_t moveLength;
    std::string console;
  } cases[] = {
      {"1.e4 e5 1-0", 0, 7, ""},
      {"1.e4 e5 0-1", 0, 7, ""},
      {"1.e4 e5 *", 0, 7, ""},
      {"1.e4 e5 1/2-1/2", 0, 7, ""},
      {"[Round \"1\"]\r1.e4 e5 1:0", 12, 7, ""},
      {"1.e4 e5 Nf3 1/2", 0, 7, ""},  // taken as a 7-character token
      {"1.e4 2", 0, 0, ""},            // shorter than its supposed token
      {"1.e4 e5 (draw)", -7, -7, "\aend string error, game#1 ref 8472\n"},
      {"1.e4 e5 Nf3", -7, -7, "\aend string error, game#1 ref 8472\n"},
      {"[Event \"x\"]\r1-0", -7, -7, ""},  // no first move: entry unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FillStore({c.text});
    ReportCapture console;
    RecomputeMoveSection(1);
    EXPECT_EQ(GameAt(1).moveStart, c.moveStart);
    EXPECT_EQ(GameAt(1).moveLength, c.moveLength);
    EXPECT_EQ(console.Output(), c.console);
  }
  FreeGames();
}

// A game as the reader stores it: the move section ends one separator
// before the result token it recognised.
GameEntry ReadEntry(const std::string& text, const std::string& token) {
  GameEntry game;
  game.text = text;
  game.moveStart = 0;
  game.moveLength = static_cast<int32_t>(text.size() - token.size() - 1);
  return game;
}

TEST(CleanGame, TokenAsReadKeepsTheLastMoveBeforeAShortDraw) {
  struct {
    const char* text;
    const char* token;
    TokenRule rule;
    std::string moves;
    SectionFound found = SectionFound::Yes;
  } cases[] = {
      {"1.e4 {c} e5 2.Nf3 1/2", "1/2", TokenRule::LastChar, "1.e4 e5 2"},  // "1/2" measured as "1/2-1/2"
      {"1.e4 {c} e5 2.Nf3 1/2", "1/2", TokenRule::AsRead, "1.e4 e5 2.Nf3"},
      {"1.e4 {c} e5 2.Nf3 1/2-1/2", "1/2-1/2", TokenRule::AsRead, "1.e4 e5 2.Nf3"},
      {"1.e4 e5 2.Nf3 {c} 1-0", "1-0", TokenRule::AsRead, "1.e4 e5 2.Nf3"},
      // The token the reader found stands, brackets and all; by the last
      // character it is lost to the cleaning.
      {"1.e4 e5 2.Nf3 (1-0)", "(1-0)", TokenRule::AsRead, "1.e4 e5 2.Nf3"},
      {"1.e4 e5 2.Nf3 (1-0)", "(1-0)", TokenRule::LastChar, "", SectionFound::NoToken},
      {"1.e4 e5 {c}\r1-0", "1-0", TokenRule::AsRead, "1.e4 e5"},
      // A Black move number before the token, its blank dropped by the reader.
      {"1.f3 1...0-1", "0-1", TokenRule::AsRead, "1.f3"},
      {"1.f3 1...0-1", "0-1", TokenRule::LastChar, "1.f3"},
      {"1.e4 e5 2.f3 2...1/2-1/2", "1/2-1/2", TokenRule::AsRead, "1.e4 e5 2.f3"},
      // A White move number's dot before the token stays where it was.
      {"1.e4 e5 2.Kd2! Kd7 3.1-0", "1-0", TokenRule::AsRead, "1.e4 e5 2.Kd2 Kd7 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    GameEntry game = ReadEntry(c.text, c.token);
    std::string cleaned;
    ASSERT_EQ(CleanGame(game, cleaned, c.rule), c.found);
    if (c.found == SectionFound::Yes) {
      EXPECT_EQ(game.text.substr(game.moveStart, game.moveLength), c.moves);
    }
  }
}

TEST(RemoveAnnotations, CleansAnnotatedGamesOnly) {
  FillStore({"[E \"(x)\"]\r1.e4 {c} e5 $2 1-0", "1.e4 e5 Draw", "1.d4 d5 (1-0)"});
  GameAt(1).moveStart = 10;
  GameAt(2).moveStart = 0;
  GameAt(2).moveLength = 7;
  GameAt(3).moveStart = 0;
  ReportCapture console;
  RemoveAnnotations();
  EXPECT_EQ(GameAt(1).text, "[E \"(x)\"]\r1.e4 e5 1-0");
  EXPECT_EQ(GameAt(1).moveStart, 10);
  EXPECT_EQ(GameAt(1).moveLength, 7);
  EXPECT_EQ(GameAt(2).text, "1.e4 e5 Draw");
  EXPECT_EQ(GameAt(2).moveLength, 7);
  EXPECT_EQ(GameAt(3).text, "1.d4 d5");
  EXPECT_EQ(console.Output(), "\aend string error, game#3 ref 8472\n\n annotations removed\n");
  FreeGames();
}

TEST(RemoveAnnotations, GamesWithSignsOrNumbersOnlyKeepTheirResultToken) {
  // No annotation character, so the move section is shortened by what went,
  // whatever the token: no end string error.
  FillStore({"1.e4! 1...e5 Draw", "[E \"?\"]\r1.d4 d5 2.c4?\r1/2"});
  GameAt(1).moveStart = 0;
  GameAt(1).moveLength = 12;
  GameAt(2).moveStart = 9;
  GameAt(2).moveLength = 14;
  ReportCapture console;
  RemoveAnnotations();
  EXPECT_EQ(GameAt(1).text, "1.e4 e5 Draw");
  EXPECT_EQ(GameAt(1).moveLength, 7);
  EXPECT_EQ(GameAt(2).text, "[E \"?\"]\r1.d4 d5 2.c4\r1/2");
  EXPECT_EQ(GameAt(2).moveStart, 9);
  EXPECT_EQ(GameAt(2).moveLength, 13);
  EXPECT_EQ(console.Output(), "\n annotations removed\n");
  FreeGames();
}

// Black's move number in each form a file may write it, read and cleaned as
// option r does, gives Black's move alone.
TEST(RemoveAnnotations, BlackMoveNumbersInEveryWrittenForm) {
  const char* forms[] = {"13...Bd7", "13... Bd7", "13. ... Bd7", "13 ... Bd7", "13 ...Bd7"};
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    for (const char* before : {" {c} ", " (13.a3 a6) ", "\n", " {c}\n", " $1 "}) {
      SCOPED_TRACE(before);
      std::string bytes = std::string("[Event \"x\"]\n\n1.d4 d5 12.Nc3 Nc6 13.Nf3") + before + form + " 14.e3 *\n";
      ReportCapture console;
      std::string message;
      ASSERT_TRUE(LoadGames(WriteFixture("forms.pgn", bytes), message));
      RemoveAnnotations();
      std::vector<std::string> moves;
      for (int16_t k = 1, n = ExtractMoves(24, GameAt(1)); k <= n; ++k) moves.emplace_back(TextOf(ExtractedMove(k)));
      EXPECT_EQ(moves, (std::vector<std::string>{"d4", "d5", "Nc3", "Nc6", "Nf3", "Bd7", "e3"}));
      FreeGames();
    }
  }
}

TEST(RemoveAnnotations, PrintsItsLineAlsoWithNothingToRemove) {
  FillStore({});
  ReportCapture console;
  RemoveAnnotations();
  EXPECT_EQ(console.Output(), "\n annotations removed\n");
}

TEST(RemoveAnnotations, AnnotatedCollectionsKeepOnlyMovesAndNumbers) {
  for (const char* file : {"Tal.pgn", "tata-2017.pgn"}) {
    SCOPED_TRACE(file);
    ReportCapture console;
    std::string message;
    ASSERT_TRUE(LoadGames(TestData(file), message));
    RemoveAnnotations();
    EXPECT_EQ(console.Output(), "\n annotations removed\n");
    for (int g = 1; g <= Games().count; ++g) {
      const GameEntry& game = GameAt(g);
      std::string section = game.text.substr(game.moveStart, game.moveLength);
      EXPECT_EQ(section.find_first_of("{}()[]$"), std::string::npos) << "game " << g;
      EXPECT_EQ(section.substr(0, 2), "1.") << "game " << g;
    }
    FreeGames();
  }
}

}  // namespace
