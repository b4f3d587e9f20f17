#include <gtest/gtest.h>

#include <string>

#include "games/char_runs.h"

namespace {

struct RunCase {
  std::string text;
  std::size_t start;
  std::string before;  // DropRunsBefore(text, ' ', '.', start)
  std::string around;  // DropRunsAround(text, ' ', '.'), the whole text
};

// Texts longer than a word of eight bytes are searched a word at a time:
// pairs in every place of a word, runs, and a start inside a run; around
// a dot, runs on both sides, before the first dot and after the last.
const RunCase kCases[] = {
    {"", 0, "", ""},
    {"1.e4 e5", 0, "1.e4 e5", "1.e4 e5"},
    {"1 . e4 e5 2  .  Nf3", 0, "1. e4 e5 2.  Nf3", "1.e4 e5 2.Nf3"},
    {"[Site \"St. Louis\"]\r1. e4 e5 2 . Nf3 Nc6 . . 1/2", 0,
     "[Site \"St. Louis\"]\r1. e4 e5 2. Nf3 Nc6.. 1/2", "[Site \"St.Louis\"]\r1.e4 e5 2.Nf3 Nc6..1/2"},
    {"abcdefg .hijklmn. opqrstu   .vwxyz.    ", 0, "abcdefg.hijklmn. opqrstu.vwxyz.    ",
     "abcdefg.hijklmn.opqrstu.vwxyz."},
    {"   .   .   .", 2, "  ...", "..."},
    {"a . b . c . d", 7, "a . b . c. d", "a.b.c.d"},
    {"no pair in this rather long text.", 0, "no pair in this rather long text.",
     "no pair in this rather long text."},
};

TEST(DropRuns, RemoveEveryBlankBeforeADotFromStartOnOrBesideOne) {
  for (const RunCase& c : kCases) {
    std::string before = c.text;
    const int removedBefore = DropRunsBefore(before, ' ', '.', c.start);
    EXPECT_EQ(before, c.before) << c.text;
    EXPECT_EQ(removedBefore, static_cast<int>(c.text.size() - before.size()));
    std::string around = c.text;
    const int removedAround = DropRunsAround(around, ' ', '.');
    EXPECT_EQ(around, c.around) << c.text;
    EXPECT_EQ(removedAround, static_cast<int>(c.text.size() - around.size()));
  }
}

}  // namespace
