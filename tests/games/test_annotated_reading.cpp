// Games read with their comments and variations as such, as option r and
// large mode read them: the game is the one the file holds, whatever its
// comments say, and both modes keep the same games with the same moves.
#include <algorithm>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../report_capture.h"
#include "game_fixtures.h"
#include "games/annotation_removal.h"
#include "games/cut_moves.h"
#include "games/game_store.h"
#include "games/move_text.h"
#include "games/section_lexer.h"
#include "support/table_limits.h"

namespace {

// What a mode made of a file: each game's result and first moves.
struct ReadGame {
  GameResult result;
  std::vector<std::string> moves;
  bool operator==(const ReadGame&) const = default;
};

void PrintTo(const ReadGame& game, std::ostream* os) {
  *os << static_cast<int>(game.result);
  for (const std::string& m : game.moves) *os << ' ' << m;
}

ReadGame MovesOf(const GameEntry& game, int16_t plies) {
  MoveCells cells;
  ReadGame read{game.result, {}};
  const int16_t n = ExtractMoves(plies, game, cells);
  for (int16_t k = 0; k < n; ++k) read.moves.emplace_back(TextOf(cells.cells[k]));
  return read;
}

// The games of bytes as option r of the default mode reads and cleans them.
std::vector<ReadGame> ReadWithOptionR(const std::string& bytes, int16_t plies) {
  std::string path = WriteFixture("option_r.pgn", bytes);
  ReportCapture console;
  Games().removeAnnotations = true;
  std::string message;
  std::vector<ReadGame> games;
  if (LoadGames(path, message)) {
    RemoveAnnotations();
    for (int g = 1; g <= Games().count; ++g) games.push_back(MovesOf(GameAt(g), plies));
  }
  Games().removeAnnotations = false;
  FreeGames();
  return games;
}

// Game g's moves as the load cut them, with its result; none, with the
// cause, where they could not be cut.
// Of the first plies moves.
std::optional<ReadGame> CutMovesRead(int g, int16_t plies, LeftOutCause& cause) {
  MoveCells cells;
  ReadGame read{GameAt(g).result, {}};
  const int16_t n = CutMovesOf(Games().moves, g, cells, cause);
  if (n < 0) return std::nullopt;
  for (int16_t k = 0; k < std::min(n, plies); ++k) read.moves.emplace_back(TextOf(cells.cells[k]));
  return read;
}

// The same in large mode: views of the mapped file, cleaned as they are
// read. The moves the load cut of each game for the replay are those of
// the view read again.
std::vector<ReadGame> ReadLarge(const std::string& bytes, int16_t plies) {
  std::string path = WriteFixture("large.pgn", bytes);
  ReportCapture console;
  Limits() = kLargeLimits;
  std::string message;
  std::vector<ReadGame> games;
  if (LoadGames(path, message)) {
    GameSource source;
    GameEntry game;
    for (int g = 1; g <= Games().count; ++g) {
      LeftOutCause cause{}, cutCause{};
      const std::optional<ReadGame> cut = CutMovesRead(g, plies, cutCause);
      if (!ReadGameView(GameAt(g), source, game, cause)) {
        EXPECT_FALSE(cut.has_value()) << g;
        EXPECT_EQ(cutCause, cause) << g;
        continue;
      }
      games.push_back(MovesOf(game, plies));
      EXPECT_EQ(cut, games.back()) << g;
    }
  }
  FreeGames();
  Limits() = kDefaultLimits;
  return games;
}

const std::string kTags = "[Event \"x\"]\n[Result \"1-0\"]\n\n";

TEST(AnnotatedReading, CommentsAndVariationsEndNoGame) {
  const std::vector<std::string> sections = {
      "1. e4 e5 2. Nf3 ({a)} 2. Nc3 Nf6) 2... Nc6 3. Bb5 a6 1-0",
      "1. e4 {see 1959).} e5 2. Nf3 Nc6 1-0",
      "1.\ne4 e5 2. Nf3 Nc6 1-0",
      "1. e4 e5 $1(1... c5 2. Nf3) 2. Nf3 Nc6 1-0",
      "{Intro: 1. d4 d5 is also good} 1. e4 e5 2. Nf3 Nc6 1-0",
      "1. e4 e5 2. Nf3 Nc6 {He scored 8 1/2\nout of 11.} 1-0",
      "1. e4 e5 ; a remark (with 1/2\n2. Nf3 Nc6 1-0",
      "1. e4 e5\n% an escape line 0-1\n2. Nf3 Nc6 1-0",
      "1. e4 e5 2. Nf3 (2. f4 {gambit\n[%clk 0:01]} 2... exf4\n3. Nf3) 2... Nc6 1-0",
  };
  const ReadGame expected{GameResult::WhiteWins, {"e4", "e5", "Nf3", "Nc6"}};
  for (const std::string& section : sections) {
    SCOPED_TRACE(section);
    const std::string bytes = kTags + section + "\n\n";
    EXPECT_EQ(ReadWithOptionR(bytes, 4), std::vector<ReadGame>{expected});
    EXPECT_EQ(ReadLarge(bytes, 4), std::vector<ReadGame>{expected});
  }
}

TEST(AnnotatedReading, ABracketedResultEndsTheGameInLargeMode) {
  const std::string bytes = kTags + "1. e4 e5 2. Nf3 {good} Nc6 (1-0)\n\n" + kTags + "1. d4 d5 0-1\n";
  const std::vector<ReadGame> games = ReadLarge(bytes, 4);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0], (ReadGame{GameResult::WhiteWins, {"e4", "e5", "Nf3", "Nc6"}}));
  // Option r loses it with the other bracketed text, and reads on.
  EXPECT_EQ(ReadWithOptionR(bytes, 4).size(), 2u);
}

TEST(AnnotatedReading, CtrlZIsABlankInLargeMode) {
  const std::string game = kTags + "1. e4 e5 1-0\n";
  for (const char* seam : {"\x1a", "\x1a\r\n", "\n\x1a\n", "1. e4\x1a e5 1-0\n"}) {
    SCOPED_TRACE(seam);
    const std::string bytes = game + seam + game;
    EXPECT_EQ(ReadLarge(bytes, 2).size(), bytes.find("1. e4\x1a") != std::string::npos ? 3u : 2u);
  }
}

TEST(AnnotatedReading, FilesJoinedWithoutALineEndInLargeMode) {
  const std::string bytes = kTags + "1. e4 e5 1/2-1/2" + kTags + "1. d4 d5 0-1\n";
  const std::vector<ReadGame> games = ReadLarge(bytes, 2);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0], (ReadGame{GameResult::Draw, {"e4", "e5"}}));
  EXPECT_EQ(games[1], (ReadGame{GameResult::BlackWins, {"d4", "d5"}}));
}

TEST(AnnotatedReading, ALineOfAnyLengthInLargeMode) {
  const std::string longLine = "1. e4 {" + std::string(140000, 'c') + "} e5 1-0\n";
  const std::vector<ReadGame> games = ReadLarge(kTags + longLine + "\n" + kTags + "1. d4 1-0\n", 2);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0].moves, (std::vector<std::string>{"e4", "e5"}));
}

TEST(AnnotatedReading, SetUpTagsInAnyCase) {
  for (const char* tag : {"[fen \"8/8/8/8/8/8/8/K6k w - - 0 1\"]", "[setup \"1\"]", "[Fen \"x\"]"}) {
    SCOPED_TRACE(tag);
    const std::string bytes = std::string(tag) + "\n\n1. Kb1 Kg1 1-0\n\n" + kTags + "1. e4 e5 1-0\n";
    EXPECT_EQ(ReadLarge(bytes, 1).size(), 1u);
    EXPECT_EQ(ReadWithOptionR(bytes, 1).size(), 1u);
  }
}

TEST(AnnotatedReading, FirstMoveOutsideComments) {
  struct {
    const char* text;
    int index;
  } cases[] = {
      {"[E \"x\"]\r{see 1.e4 first}\r1.d4 1-0", 25},
      {"[E \"(1.e4)\"]\r1.d4 1-0", 13},
      {"[E \"x\"]\r1.\re4 1-0", 8},
      {"{1.e4 ; }\r; 1.d4\r1.c4 *", 17},
      {"{never closed 1.e4 1-0", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FindFirstMoveInMainLine(c.text), c.index);
  }
}

// The load cuts each game's moves from the line that began them on: the
// same moves and result as a reading of the whole view, whatever stands
// before them.
TEST(AnnotatedReading, TheMovesCutFromTheMovesLineAreThoseOfTheWholeGame) {
  const std::vector<std::string> games = {
      kTags + "1. e4 e5 2. Nf3 Nc6 1-0\n\n",
      "[Event \"1. e4 {\"]\n[Result \"0-1\"]\n\n1. d4 d5 2. c4 0-1\n\n",  // a move and a brace in a tag
      kTags + "{A comment\n1. a4 over two lines}\n1. e4 e5 1-0\n\n",
      kTags + "{Intro} 1. e4 e5 1-0\n\n",
      kTags + "%escape\n1. c4 e5 1-0\n\n",
      kTags + "1.\ne4 e5 2. Nf3 1-0\n\n",
      kTags + "12 monkeys\n1. e4 e5 1-0\n\n",  // a line that begins with a digit and no move
      "1. f4 e5 1/2-1/2\n\n",
      // A first move that reads as one only without its comment, after a tag
      // that holds one, and a move number 1 again later.
      "[Event \"Round 1. e4\"]\n\n1. {c} e4 e5 2. Nf3 1. d4 1-0\n\n",
  };
  std::string file;
  for (const std::string& game : games) file += game;
  const std::string path = WriteFixture("from_the_moves.pgn", file);
  ReportCapture console;
  Limits() = kLargeLimits;
  std::string message;
  ASSERT_TRUE(LoadGames(path, message)) << message;
  ASSERT_EQ(Games().count, static_cast<int>(games.size()));
  // Those whose first move begins the line after the tags are cut from it.
  for (int g : {1, 2, 5, 6}) EXPECT_GT(GameAt(g).movesAt, 0u) << g;
  GameSource source;
  GameEntry whole;
  LeftOutCause cause;
  for (int g = 1; g <= Games().count; ++g) {
    ASSERT_TRUE(ReadGameView(GameAt(g), source, whole, cause)) << g;
    EXPECT_EQ(CutMovesRead(g, 40, cause), MovesOf(whole, 40)) << g;
  }
  FreeGames();
  Limits() = kDefaultLimits;
}

}  // namespace
