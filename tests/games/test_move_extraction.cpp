/*
 * Checks how the move section of a stored game is cut into half-move texts, and how one such text
 * is held. ExtractMoves returns only a count and leaves the texts to be fetched by number through
 * ExtractedMove, so Extract copies them into strings before another extraction can run. The
 * section tests feed it literal or generated sections through a GameEntry. The last test covers
 * the fixed-width MoveText by itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/game_store.h"
#include "games/move_text.h"

namespace {

// A stored game whose move section is section, ended by " 1-0".
GameEntry GameWithSection(const std::string& section) {
  GameEntry game;
  game.text = section + " 1-0";
  game.moveStart = 0;
  // The length leaves out the appended " 1-0", so an extraction that ran past the section would
  // show up as an extra move. It must fit int16_t; the longest section built here, 500 plies, has
  // 3175 characters.
  game.moveLength = static_cast<int16_t>(section.size());
  return game;
}

std::vector<std::string> Extract(int16_t limit, const GameEntry& game) {
  int16_t n = ExtractMoves(limit, game);
  std::vector<std::string> moves;
  for (int16_t k = 1; k <= n; ++k) moves.emplace_back(TextOf(ExtractedMove(k)));
  return moves;
}

// A move section of the given number of plies: 1.W1 B1 2.W2 B2 ...
std::string SectionOfPlies(int plies) {
  std::string section;
  for (int p = 1; p <= plies; ++p) {
    // Both plies of a move share its number: p = 23 gives W12 and p = 24 gives B12.
    int move = (p + 1) / 2;
    if (p > 1) section += ' ';
    section += p % 2 == 1 ? std::to_string(move) + ".W" + std::to_string(move) : "B" + std::to_string(move);
  }
  return section;
}

TEST(ExtractMoves, CutsTheMoveSectionIntoHalfMoves) {
  using Moves = std::vector<std::string>;
  // Runs of blanks and "\r" separate moves without adding empty ones, but a number followed by a
  // blank or by the end of the section ("1. e4", "2.") yields an empty half-move. "2.\rNf3" yields
  // plain "Nf3", and "1...e5" keeps its number.
  struct {
    const char* section;
    int16_t limit;
    Moves moves;
  } cases[] = {
      {"1.e4 e5 2.Nf3 Nc6 3.Bb5", 24, {"e4", "e5", "Nf3", "Nc6", "Bb5"}},
      {"1.e4", 24, {"e4"}},
      {"1.e4 e5 2.Nf3 Nc6 3.Bb5", 3, {"e4", "e5", "Nf3"}},
      {"1.e4 e5\r2.Nf3 Nc6", 24, {"e4", "e5", "Nf3", "Nc6"}},
      {"1.e4 e5 2.\rNf3 Nc6 3.\r\rBb5", 24, {"e4", "e5", "Nf3", "Nc6", "Bb5"}},
      {"1.e4!!!!!!!!! e5", 24, {"e4!!!!!!", "e5"}},
      {"1.e4 e5 0-0 Nc6 O-O-O", 24, {"e4", "e5", "0-0", "Nc6", "O-O-O"}},
      {"1.e4 1...e5", 24, {"e4", "1...e5"}},
      {"1. e4 e5", 24, {"", "e4", "e5"}},
      {"1.e4 e5  2.Nf3 Nc6\r\r3.d4", 24, {"e4", "e5", "Nf3", "Nc6", "d4"}},
      {"1.e4\r \re5 2.d4", 24, {"e4", "e5", "d4"}},
      {"1.e4 e5 2.d4\r", 24, {"e4", "e5", "d4"}},
      {"1.e4\r\r1...e5", 24, {"e4", "1...e5"}},
      {"1.e4 e5 2.", 24, {"e4", "e5", ""}},
      {"1.e2e4 e7e5 2.g1f3", 24, {"e2e4", "e7e5", "g1f3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    EXPECT_EQ(Extract(c.limit, GameWithSection(c.section)), c.moves);
  }
}

TEST(ExtractMoves, StopsAtTheLimitAndAtFourHundred) {
  struct {
    int plies;
    int16_t limit;
    int16_t n;
    const char* last;
  } cases[] = {{80, 24, 24, "B12"}, {500, 1000, 400, "B200"}, {500, 400, 400, "B200"}, {23, 24, 23, "W12"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plies);
    GameEntry game = GameWithSection(SectionOfPlies(c.plies));
    ASSERT_EQ(ExtractMoves(c.limit, game), c.n);
    EXPECT_EQ(TextOf(ExtractedMove(1)), "W1");
    EXPECT_EQ(TextOf(ExtractedMove(c.n)), c.last);
  }
}

TEST(ExtractMoves, ReadsOnlyTheMoveSectionOfAStoredGame) {
  GameEntry game;
  game.text = "[Event \"x\"]\r1.e4 e5\r2.Nf3 0-1";
  // The tag line with its "\r" takes 12 characters, so offset 12, counted from zero, is the "1" of
  // "1.e4"; 13 characters end just after "Nf3".
  game.moveStart = 12;
  game.moveLength = 13;
  EXPECT_EQ(Extract(24, game), (std::vector<std::string>{"e4", "e5", "Nf3"}));
  // A section length left beyond a shortened text stops at the text's end.
  game.text = "1.e4 e5";
  game.moveStart = 0;
  game.moveLength = 40;
  EXPECT_EQ(Extract(24, game), (std::vector<std::string>{"e4", "e5"}));
}

TEST(MoveText, KeepsEightCharactersAndComparesExactly) {
  EXPECT_EQ(TextOf(MakeMoveText("Nbd7xe5+!?")), "Nbd7xe5+");
  EXPECT_TRUE(MakeMoveText("Nf3") == MakeMoveText("Nf3"));
  EXPECT_FALSE(MakeMoveText("Nf3") == MakeMoveText("nf3"));
  EXPECT_FALSE(MakeMoveText("Nf3") == MakeMoveText("Nf3+"));
  EXPECT_TRUE(MakeMoveText("") == MoveText{});
}

}  // namespace
