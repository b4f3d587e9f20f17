#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "games/game_store.h"
#include "support/text_utils.h"

namespace {

// Every line ReadGameLine gives for the bytes, read ahead in blocks of
// blockSize bytes so that line ends fall across block boundaries.
std::vector<std::string> Lines(const std::string& bytes, std::size_t blockSize) {
  GameSource source;
  source.file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), source.file);
  std::rewind(source.file);
  source.block.resize(blockSize);
  std::vector<std::string> lines;
  for (std::string line; ReadGameLine(source, line);) lines.push_back(line);
  std::fclose(source.file);
  EXPECT_EQ(source.lineCount, static_cast<int32_t>(lines.size()));
  return lines;
}

TEST(ReadGameLine, LinesEndAtLfCrOrCrLfWhereverTheReadAheadEnds) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"[Event \"A\"]\n1.e4 e5\n", {"[Event \"A\"]", "1.e4 e5"}},
      {"[Event \"A\"]\r1.e4 e5\r", {"[Event \"A\"]", "1.e4 e5"}},
      {"[Event \"A\"]\r\n1.e4 e5\r\n", {"[Event \"A\"]", "1.e4 e5"}},
      {"a\r\rb\n\rc", {"a", "", "b", "", "c"}},
      {"a\n\nb\r\n\r\nc\n", {"a", "", "b", "", "c"}},
      {"  1. e4 \t e5 \r\n", {"1. e4 e5"}},
      // Longer lines are searched eight bytes at a time: blanks, tabs and
      // other control bytes in every place of a word.
      {"[Event \"Tata Steel Masters\"]\r\n1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6\n",
       {"[Event \"Tata Steel Masters\"]", "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6"}},
      {"1.e4 e5 2.Nf3  Nc6 3.Bb5\ta6 4.Ba4 \t Nf6    5.O-O Be7      \r\n",
       {"1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.O-O Be7"}},
      {"abcdefgh\x01ijklmno\x1Bpqrstuvw\x19xyz\rnext line of text\r",
       {"abcdefgh\x01ijklmno\x1Bpqrstuvw\x19xyz", "next line of text"}},
      {"         \t\t          \nabcdefghijklmnopq\x1A" "rest\n", {"", "abcdefghijklmnopq"}},
      {"a\rb\x1A" "c\nd\n", {"a", "b"}},
      {"\x1A" "a\n", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    for (std::size_t blockSize : {1, 2, 3, 7, 1 << 16}) {
      EXPECT_EQ(Lines(c.bytes, blockSize), c.lines) << c.bytes << " in blocks of " << blockSize;
    }
  }
}

TEST(ReadGameLine, AHugeLineKeepsItsFirstCharactersAndTheNextLineFollows) {
  const std::string huge(3 * MaxLineLength, 'x');
  // The limit counts bytes as read: the blanks squeezed out count too.
  std::string blanks;
  for (int i = 0; i < MaxLineLength; ++i) blanks += i % 2 == 0 ? "y" : "  ";
  std::string blanksKept = blanks.substr(0, MaxLineLength);
  SqueezeBlanks(blanksKept);
  for (const char* end : {"\n", "\r", "\r\n"}) {
    for (std::size_t blockSize : {4096, 1 << 16}) {
      std::vector<std::string> lines = Lines("1.e4\r" + huge + end + blanks + end + "next" + end, blockSize);
      ASSERT_EQ(lines.size(), 4u);
      EXPECT_EQ(lines[0], "1.e4");
      EXPECT_EQ(lines[1], std::string(MaxLineLength, 'x'));
      EXPECT_EQ(lines[2], blanksKept);
      EXPECT_EQ(lines[3], "next");
    }
  }
}

// The fastest of three reads of the bytes, in the read-ahead the loader uses.
double SecondsToRead(const std::string& bytes) {
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    GameSource source;
    source.file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), source.file);
    std::rewind(source.file);
    source.block.resize(1 << 16);
    const auto start = std::chrono::steady_clock::now();
    for (std::string line; ReadGameLine(source, line);) {
    }
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    std::fclose(source.file);
    best = std::min(best, taken.count());
  }
  return best;
}

TEST(ReadGameLine, LinesEndingInCrAloneReadAsFastAsWithLf) {
  // A line costs its own length: looking for an LF before a CR would cross
  // the rest of the read-ahead at every line of a CR-only file.
  std::string lf, cr;
  for (int i = 0; i < 500000; ++i) {
    lf += "1.e4 e5\n";
    cr += "1.e4 e5\r";
  }
  const double withLf = SecondsToRead(lf);
  const double withCr = SecondsToRead(cr);
  EXPECT_LT(withCr, 4 * withLf + 0.005) << withCr << " s with CR, " << withLf << " s with LF";
}

}  // namespace
