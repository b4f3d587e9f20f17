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
    if (c.input.find("next") != std::string::npos) EXPECT_EQ(second, "next");
  }
}

}  // namespace
