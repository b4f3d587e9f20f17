/*
 * Feeds ReadLine prepared input and catches what the write functions put out, both through
 * ConsoleCapture. Reading is checked for the length limit and the line ends, writing for control
 * bytes turned into visible text. SoundBell is the one call here whose bell byte goes out as it
 * is.
 */
#include <gtest/gtest.h>

#include "console_capture.h"

namespace {

struct ReadCase {
  std::string input;
  std::size_t limit;
  std::string line;
};

TEST(Console, ReadLineKeepsTheLimitAndDropsTheRest) {
  const ReadCase cases[] = {
      {"abc\r\nnext\n", 9, "abc"},   {"abcdef\nnext\n", 3, "abc"}, {"abc\r\nnext\n", 3, "abc"},
      {"ab\rcd\nnext\n", 3, "ab\r"}, {"\nnext\n", 3, ""},          {"abcd\r\nnext\n", 4, "abcd"},
      {"no line end", 31, "no line end"},
      {std::string(100000, 'x') + "\nnext\n", 31, std::string(31, 'x')},
  };
  for (const auto& c : cases) {
    ConsoleCapture console(c.input);
    std::string first, second;
    console.Run([&] {
      first = ReadLine(c.limit);
      // The second read must start at the next line, which proves that the excess of the first was
      // consumed and not left in the input.
      second = ReadLine(31);
    });
    EXPECT_EQ(first, c.line) << c.input.substr(0, 20);
    if (c.input.find("next") != std::string::npos) {
      EXPECT_EQ(second, "next");
    }
  }
}

TEST(Console, WriteTextShowsControlBytesVisibly) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"\033]2;title\007\033[2J\033[6n", "^[]2;title^G^[[2J^[[6n"},
      {std::string("a\0b\x1A" "c\x7F", 6), "a^@b^Zc^?"},
      {"one\rtwo\r\nthree\nfour", "one\ntwo\nthree\nfour"},
      {"col\tumn \xE9\x80\xFF", "col\tumn \xE9\x80\xFF"},
  };
  for (const auto& c : cases) {
    ConsoleCapture console;
    WriteText(c.text);
    EXPECT_EQ(console.Output(), c.shown);
  }
}

TEST(Console, VisibleTextShowsEveryControlByteButLfAndTab) {
  // A CR becomes ^M here, where WriteText turns it into a line end.
  EXPECT_EQ(VisibleText("a\rb\nc\td\033[6n\x7F"), "a^Mb\nc\td^[[6n^?");
}

TEST(Console, OnlyTheProgramsOwnBellReachesTheTerminal) {
  ConsoleCapture console;
  WriteChar('\a');
  SoundBell();
  EXPECT_EQ(console.Output(), "^G\a");
}

}  // namespace
