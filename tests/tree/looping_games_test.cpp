/*
 * Tests the move-text scanner, the search for positions that recur within a game, and the replay
 * that records a code for each ply. The game tests call StartFreshRun before loading a temporary
 * PGN, because the loaded collection is shared state. The scan tests compare the whole console
 * text, blank lines included, and supply one newline to answer the closing Enter prompt.
 */
#include "tree/looping_games.h"

#include <gtest/gtest.h>

#include "../report_capture.h"
#include "tree_fixture.h"

namespace {

TEST(ScanMoveText, MoveNumbersAndCastlingWithZeros) {
  // Unhyphenated zeros after a move number come back hyphenated, so "12.00" gives "0-0", while
  // "30" is only a number and gives nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"e4", "e4"},      {"1.e4", "e4"},       {"1.", ""},       {"12...", ""},          {"1...e5", "e5"},
      {"12.0-0", "0-0"}, {"0-0-0", "0-0-0"},   {"12.00", "0-0"}, {"12.000", "0-0-0"},    {"30", ""},
      {"O-O", "O-O"},    {"7.O-O-O", "O-O-O"}, {"0-0+", "0-0+"}, {"9.0-0-0+", "0-0-0+"}, {"", ""},
  };
  for (auto [token, move] : cases) EXPECT_EQ(ScanMoveText(token), move) << token;
}

TEST(ScanLoopingGames, NamesThePlyAfterWhichAPositionRecurs) {
  StartFreshRun();
  LoadCollection(WriteTempGames("loops.pgn",
                                "[Event \"knights\"]\n\n1.Nf3 Nf6 2.Ng1 Ng8 3.Nf3 1-0\n\n"
                                "[Event \"no loop\"]\n\n1.e4 e5 2.Nf3 1-0\n\n"
                                "[Event \"bad\"]\n\n1.e4 e5 2.Ke3 1-0\n\n"
                                // The queen's triangle loses a tempo: the position after
                                // 1...e5 returns with the other side to move, and
                                // without the en-passant square.
                                "[Event \"triangle\"]\n\n1.e4 e5 2.Qh5 Nc6 3.Qg4 Nb8 4.Qd1 {back} 0-1\n"));
  ReportCapture console("\n");
  EXPECT_TRUE(console.Run([] { ScanGamesForLoops(24); }));
  // The ply named is the first occurrence: 3.Nf3 repeats the position after 1.Nf3. The bad move in
  // game 3 does not stop game 4 from being scanned.
  EXPECT_EQ(console.Output(),
            "\n Scanning for repeat moves...\n\n"
            " game 1 after 1w Nf3\n"
            "Error in game 3 Bad move: (2.2.Ke3)\n"  // number, then the token as written
            " game 4 after 1b e5\n"
            "\n locate/edit games with Lintorb\n"
            "\n Press Enter to quit... ");
}

TEST(ScanLoopingGames, RepetitionsBeyondThePlyLimitAreIgnored) {
  StartFreshRun();
  LoadCollection(WriteTempGames("late.pgn", "1.Nf3 Nf6 2.Ng1 Ng8 3.Nf3 1-0\n"));
  ReportCapture console("\n");
  // The repeat comes at ply 5, one past the limit. Ply 4 restores the starting position, which is
  // not reported.
  console.Run([] { ScanGamesForLoops(4); });
  EXPECT_EQ(console.Output(),
            "\n Scanning for repeat moves...\n\n No repeating moves found\n\n Press Enter to quit... ");
}

TEST(ReplayForScan, LongGameStopsAtTheBoardsArea) {
  StartFreshRun();
  std::string moves;
  // Gives 400 plies, well under the limit of 1000, so the board area ends the replay.
  for (int m = 0; m < 100; ++m) {
    moves += std::to_string(2 * m + 1) + ".Nf3 Nf6 " + std::to_string(2 * m + 2) + ".Ng1 Ng8 ";
  }
  LoadCollection(WriteTempGames("long.pgn", moves + "1/2-1/2\n"));
  ScanWork work;
  work.plyLimit = 1000;
  work.boards.resize(kScanBoards + 1);
  ASSERT_TRUE(ReplayForScan(work, 1));
  EXPECT_EQ(work.plies, kScanBoards);
  // The knights' cycle lasts four plies, so equal codes show that the last slot was filled.
  EXPECT_EQ(work.codes[kScanBoards], work.codes[kScanBoards - 4]);
}

}  // namespace
