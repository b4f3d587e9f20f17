#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../report_capture.h"
#include "game_fixtures.h"
#include "games/game_store.h"
#include "support/table_limits.h"

namespace {

// A collection with games large mode leaves out, lines ended by CR alone and
// by CR LF, and one game whose comment runs over a third of the file with
// result lines in it: a cut after one of those would begin a stretch inside
// that game.
struct Collection {
  std::string bytes;
  std::size_t commentBegin = 0;
  std::size_t commentEnd = 0;
};

Collection MakeCollection() {
  Collection c;
  const std::string game = "[Event \"e\"]\n[White \"w\"]\n\n1. d4 Nf6 2. c4 e6 3. Nc3 Bb4 1/2-1/2\n\n";
  for (int g = 0; g < 6000; ++g) {
    if (g == 2000) {
      c.bytes += "[Event \"long comment\"]\n\n1. e4 {";
      c.commentBegin = c.bytes.size();
      for (int k = 0; k < 5000; ++k) c.bytes += "a remark\n1-0\n";
      c.commentEnd = c.bytes.size();
      c.bytes += "} e5 0-1\n\n";
    } else if (g % 700 == 5) {
      c.bytes += "[Event \"no move one\"]\n\ne4 e5 1-0\n\n";
    } else if (g % 900 == 7) {
      c.bytes += "[Event \"lost result\"]\n\n1.c4 e5 1-O\n\n";
    } else if (g % 1100 == 9) {
      c.bytes += "[Event \"set-up\"]\n[FEN \"8/8/8/8/8/8/8/K6k w - - 0 1\"]\n\n1.Kb1 1-0\n\n";
    } else if (g % 3 == 1) {
      c.bytes += "[Event \"cr\"]\r\r1. e4 c5 2. Nf3 d6 1-0\r\r";
    } else if (g % 3 == 2) {
      c.bytes += "[Event \"crlf\"]\r\n\r\n1. e4 e5 2. Nf3 Nc6 0-1\r\n\r\n";
    } else {
      c.bytes += game;
    }
  }
  return c;
}

// What a load kept and left out, game numbers counted on from numberedFrom,
// one line a game.
struct Read {
  std::vector<std::string> games;
  std::vector<std::string> leftOut;
  int64_t gamesMet = 0;
};

Read Load(const std::string& path, std::size_t from, std::size_t to, int64_t numberedFrom, int64_t line = 0) {
  ReportCapture console;
  Games().rangeStart = from;
  Games().rangeEnd = to;
  Games().rangeLine = line;
  std::string message;
  EXPECT_TRUE(LoadGames(path, message)) << message;
  Read read;
  for (int g = 1; g <= Games().count; ++g) {
    const GameEntry& e = GameAt(g);
    read.games.push_back(std::to_string(e.viewStart) + " " + std::to_string(e.viewLength) + " line " +
                         std::to_string(e.line) + " game " + std::to_string(e.fileNumber + numberedFrom) + " moves " +
                         std::to_string(e.moveStart) + "+" + std::to_string(e.moveLength));
  }
  for (const LeftOutGame& game : Games().leftOut.first) {
    read.leftOut.push_back("game " + std::to_string(game.game + numberedFrom) + " line " + std::to_string(game.line));
  }
  read.gamesMet = Games().leftOut.read;
  FreeGames();
  Games().rangeStart = 0;
  Games().rangeEnd = SIZE_MAX;
  Games().rangeLine = 0;
  return read;
}

class ByteRanges : public testing::Test {
 protected:
  void SetUp() override {
    Limits() = kLargeLimits;
    Limits().progressBar = false;
    setenv("QUARNEL_THREADS", "3", 1);
  }
  void TearDown() override {
    unsetenv("QUARNEL_THREADS");
    Limits() = kDefaultLimits;
  }
};

// The stretches between the cut points, each read alone, read their games as
// the whole file does: the same bytes, lines and numbers among the file's
// games (counted on by the games met before, as a merge of their trees
// counts them), whether a stretch is given the line of its cut or counts
// the lines before it.
TEST_F(ByteRanges, StretchesFromCutPointsReadAsTheWholeFile) {
  const Collection collection = MakeCollection();
  const std::string path = WriteFixture("ranges.pgn", collection.bytes);
  const Read whole = Load(path, 0, SIZE_MAX, 0);
  ASSERT_EQ(whole.gamesMet, 6000);
  for (std::size_t parts : {2, 4, 7}) {
    SCOPED_TRACE(parts);
    std::vector<CutPoint> cuts;
    std::string message;
    ASSERT_TRUE(FindCutPoints(path, parts, cuts, message)) << message;
    ASSERT_GE(cuts.size(), 1u);
    ASSERT_LE(cuts.size(), parts - 1);
    for (const CutPoint& cut : cuts) {
      EXPECT_FALSE(cut.offset > collection.commentBegin && cut.offset <= collection.commentEnd)
          << cut.offset << " cuts the comment";
    }
    cuts.insert(cuts.begin(), {0, 1});
    cuts.push_back({collection.bytes.size(), 0});
    for (bool lineGiven : {true, false}) {
      SCOPED_TRACE(lineGiven ? "line given" : "lines counted");
      Read joined;
      for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const Read part =
            Load(path, cuts[k].offset, cuts[k + 1].offset, joined.gamesMet, lineGiven ? cuts[k].line : 0);
        joined.games.insert(joined.games.end(), part.games.begin(), part.games.end());
        joined.leftOut.insert(joined.leftOut.end(), part.leftOut.begin(), part.leftOut.end());
        joined.gamesMet += part.gamesMet;
      }
      EXPECT_EQ(joined.gamesMet, whole.gamesMet);
      EXPECT_EQ(joined.games, whole.games);
      joined.leftOut.resize(std::min(joined.leftOut.size(), kLeftOutShown));
      EXPECT_EQ(joined.leftOut, whole.leftOut);
    }
  }
}

TEST_F(ByteRanges, FilesWithoutStretchesToCutOrBytesToRead) {
  const std::string empty = WriteFixture("empty.pgn", "");
  const std::string one = WriteFixture("one.pgn", "1. e4 e5 1-0\n");
  const std::string missing = empty + ".missing";
  std::vector<CutPoint> cuts{{99, 9}};
  std::string message;
  EXPECT_TRUE(FindCutPoints(empty, 4, cuts, message));
  EXPECT_EQ(cuts, std::vector<CutPoint>{});
  EXPECT_TRUE(FindCutPoints(one, 4, cuts, message));
  EXPECT_EQ(cuts, std::vector<CutPoint>{});
  EXPECT_FALSE(FindCutPoints(missing, 4, cuts, message));
  EXPECT_EQ(message, "I/O Result : 002 Could not open " + missing);

  ReportCapture console;
  Games().rangeStart = 5;
  Games().rangeEnd = 14;
  EXPECT_FALSE(LoadGames(one, message));
  EXPECT_EQ(message, "Bytes 5-14 are not in " + one + " (13 bytes)");
  EXPECT_EQ(Games().count, 0);
  Games().rangeStart = 0;
  Games().rangeEnd = SIZE_MAX;
}

}  // namespace
