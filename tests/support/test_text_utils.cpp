/*
 * Pins down the string helpers with tables of inputs and results and with short sequences of edits
 * on one string. Words and positions count from 1, but a failed search is told differently: Word
 * gives an empty string, FindChar -1 and LastPosition 0.
 */
#include <gtest/gtest.h>

#include "support/text_utils.h"

namespace {

struct SqueezeCase {
  std::string in, out;
};

TEST(TextUtils, SqueezeBlanks) {
  // Blanks and tabs are squeezed, line ends are not: in " a\r\n b" the blank after the line end
  // stays.
  const SqueezeCase cases[] = {
      {"\t  e4\te5 ", "e4 e5"}, {"", ""},        {"   ", ""},        {"a  b   c", "a b c"},
      {"ab", "ab"},             {" a\r\n b", "a\r\n b"}, {"\t", ""}, {"x ", "x"},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    SqueezeBlanks(s);
    EXPECT_EQ(s, c.out) << '"' << c.in << '"';
  }
}

TEST(TextUtils, CollapseTrimAndNormalise) {
  std::string s = " a" + std::string(70, ' ') + "b  c\t";
  // Runs shrink to one blank, but the ends are not trimmed as SqueezeBlanks would.
  CollapseBlanks(s);
  EXPECT_EQ(s, " a b c\t");
  std::string t = "  ab  ";
  TrimLeft(t);
  EXPECT_EQ(t, "ab  ");
  TrimRight(t);
  EXPECT_EQ(t, "ab");
  std::string command = "\t m  x \t";
  NormaliseCommand(command);
  EXPECT_EQ(command, "M X");
}

struct ZeroPadCase {
  int16_t value;
  int width;
  std::string out;
};

TEST(TextUtils, ZeroPad) {
  // The width includes the minus sign: -5 in 4 places is "-005", while -1234 needs five and gives
  // stars rather than a shortened number.
  const ZeroPadCase cases[] = {
      {999, 4, "0999"}, {12345, 4, "****"}, {-123, 4, "-123"}, {7, 3, "007"},
      {-5, 4, "-005"},  {0, 4, "0000"},     {-1234, 4, "****"}, {5070, 4, "5070"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZeroPad(c.value, c.width), c.out) << c.value;
}

TEST(TextUtils, WordsAndCounts) {
  const std::string entry = "  24,5   r ";
  EXPECT_EQ(Word(entry, 1), "24,5");
  EXPECT_EQ(Word(entry, 2), "r");
  EXPECT_EQ(Word(entry, 3), "");
  EXPECT_EQ(WordCount(entry), 2);
  EXPECT_EQ(WordCount(" \t "), 0);
  EXPECT_EQ(Word("", 1), "");
}

struct NumberCase {
  std::string in;
  int32_t out;
};

TEST(TextUtils, ToNumberOrZero) {
  // Leading blanks pass, trailing ones do not. A dollar sign means hexadecimal: $1F is 16 + 15 =
  // 31. One past the int32_t maximum gives 0, so a result of 0 may also mean bad input.
  const NumberCase cases[] = {
      {" 24", 24},   {"24x", 0},           {"", 0},      {"12345678901", 0}, {"-17", -17},
      {"+3", 3},     {"$1F", 31},          {"$ff", 255}, {"2147483647", 2147483647},
      {"2147483648", 0}, {"-", 0},         {"24 ", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ToNumberOrZero(c.in), c.out) << '"' << c.in << '"';
}

TEST(TextUtils, ReplaceFirstStrEndsItsOwnLoop) {
  // The new text comes first, the sought one second. Each call splits one "00", and "0-0" holds
  // none, so the third call finds nothing.
  std::string s = "000";
  EXPECT_TRUE(ReplaceFirstStr("0-0", "00", s));
  EXPECT_EQ(s, "0-00");
  EXPECT_TRUE(ReplaceFirstStr("0-0", "00", s));
  EXPECT_EQ(s, "0-0-0");
  EXPECT_FALSE(ReplaceFirstStr("0-0", "00", s));

  // One more character than these 255 is refused: the text becomes the message, and false ends a
  // caller's loop.
  std::string full(255, 'a');
  EXPECT_FALSE(ReplaceFirstStr("aa", "a", full));
  EXPECT_EQ(full, "***programmer error***");

  std::string one = "e8Q";
  EXPECT_TRUE(ReplaceFirstStr("=", "Q", one));
  EXPECT_EQ(one, "e8=");
}

TEST(TextUtils, ReplaceFirstOnLongTexts) {
  std::string text = "a\rb\rc";
  std::string scratch;
  while (ReplaceFirst("\x01", "\r", text, nullptr)) {
  }
  while (ReplaceFirst("\r\n", "\x01", text, &scratch)) {
  }
  EXPECT_EQ(text, "a\r\nb\r\nc");
  std::string shorter = "abcabc";
  EXPECT_TRUE(ReplaceFirst("x", "bc", shorter, nullptr));
  EXPECT_EQ(shorter, "axabc");
}

TEST(TextUtils, SearchingAndCase) {
  EXPECT_EQ(FindChar(' ', 1, "a b"), 2);
  EXPECT_EQ(FindChar(' ', 3, "a b"), -1);
  EXPECT_EQ(FindChar(' ', 0, "a b"), -1);
  EXPECT_EQ(FindChar(' ', 1, ""), -1);
  EXPECT_EQ(LastPosition('\\', "c:\\a\\b.txt"), 5);
  EXPECT_EQ(LastPosition('/', "abc"), 0);
  EXPECT_EQ(CountChar('a', "banana"), 3);
  EXPECT_TRUE(StartsWith("Lin", "LinesQ7.txt"));
  EXPECT_FALSE(StartsWith("", "x"));
  EXPECT_TRUE(IsNumber("0123"));
  EXPECT_FALSE(IsNumber(""));
  EXPECT_FALSE(IsNumber("1a"));
  // The byte above ASCII stays as it is in both directions.
  std::string s = "aZ\xe9q";
  UpperCase(s);
  EXPECT_EQ(s, "AZ\xe9Q");
  LowerCase(s);
  EXPECT_EQ(s, "az\xe9q");
  EXPECT_TRUE(SameBytes("abc", "abd", 2));
  EXPECT_FALSE(SameBytes("abc", "abd", 3));
}

}  // namespace
