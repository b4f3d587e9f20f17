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
      second = ReadLine(31);
    });
    EXPECT_EQ(first, c.line) << c.input.substr(0, 20);
    if (c.input.find("next") != std::string::npos) {
      EXPECT_EQ(second, "next");
    }
  }
}

// The end of input comes with no echo of a line end: the prompt's line is
// ended for it, and a line already ended gets no blank line after it.
TEST(Console, EndOfInputEndsThePromptsLine) {
  const std::pair<std::string, std::string> cases[] = {
      {" Plies > ", " Plies > \n"},
      {"table\n", "table\n"},
      {"", ""},
  };
  for (const auto& [prompt, shown] : cases) {
    ConsoleCapture console;
    EXPECT_EQ(console.Run([&] {
      WriteText(prompt);
      ReadLine(31);
    }),
              0);
    EXPECT_EQ(console.Output(), shown) << prompt;
    ConsoleCapture reported;
    std::string line;
    WriteText(prompt);
    EXPECT_FALSE(TryReadLine(line, 31));
    EXPECT_EQ(reported.Output(), shown) << prompt;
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
      {"col\tumn \xE9\xFF", "col\tumn \xE9\xFF"},
  };
  for (const auto& c : cases) {
    ConsoleCapture console;
    WriteText(c.text);
    EXPECT_EQ(console.Output(), c.shown);
  }
}

// A byte 0x80 to 0x9F is a C1 control (0x9B a CSI) unless it continues a
// well-formed UTF-8 sequence; bytes 0xA0 and above are letters of the old
// 8-bit code pages or UTF-8 and stay as they are.
TEST(Console, WriteTextShowsC1BytesOutsideUtf8Visibly) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      // Two-, three- and four-byte characters, each holding 0x80 to 0x9F.
      {"Caf\xC3\xA9 \xC4\x9B \xE2\x82\xAC \xE2\x80\x94 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
       "Caf\xC3\xA9 \xC4\x9B \xE2\x82\xAC \xE2\x80\x94 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
      {"a\x9B" "2Jb\x85" "c", "a\\x9B" "2Jb\\x85" "c"},
      // Continuation bytes without a lead, at the start and after ASCII.
      {"\x80x\x9F\xA9", "\\x80x\\x9F\xA9"},
      // A sequence cut short, at the end of the text or by another byte.
      {"ab\xE2\x82", "ab\xE2\\x82"},
      {"\xF0\x9F\x98", "\xF0\\x9F\\x98"},
      {"\xE2\x82z \xE9\x80\xFF", "\xE2\\x82z \xE9\\x80\xFF"},
      // Overlong forms, a surrogate and a value above U+10FFFF.
      {"\xC0\x80 \xC1\x9B \xE0\x80\x80 \xED\xA0\x80 \xF4\x90\x80\x80",
       "\xC0\\x80 \xC1\\x9B \xE0\\x80\\x80 \xED\xA0\\x80 \xF4\\x90\\x80\\x80"},
      // A C1 control written in UTF-8 is one; the character after it is not.
      {"\xC2\x9B" "2J \xC2\x85 \xC2\xA0\xC2\xBD", "\\u009B" "2J \\u0085 \xC2\xA0\xC2\xBD"},
      // Windows ANSI: one-half and e acute as before, its quotes now visible.
      {"1\xBD caf\xE9 \x93q\x94", "1\xBD caf\xE9 \\x93q\\x94"},
  };
  for (const auto& c : cases) {
    ConsoleCapture console;
    WriteText(c.text);
    EXPECT_EQ(console.Output(), c.shown);
    EXPECT_EQ(VisibleText(c.text), c.shown);
  }
}

TEST(Console, VisibleTextShowsEveryControlByteButLfAndTab) {
  EXPECT_EQ(VisibleText("a\rb\nc\td\033[6n\x7F"), "a^Mb\nc\td^[[6n^?");
}

TEST(Console, OnlyTheProgramsOwnBellReachesTheTerminal) {
  ConsoleCapture console;
  WriteChar('\a');
  SoundBell();
  EXPECT_EQ(console.Output(), "^G\a");
}

}  // namespace
