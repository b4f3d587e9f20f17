#include "run/line_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// moves[0] is unused, as in the browser's line.
std::vector<std::string> Line(std::vector<std::string> moves) {
  moves.insert(moves.begin(), "");
  return moves;
}

TEST(BuildLineText, ShortLines) {
  struct Case {
    int16_t ply;
    std::vector<std::string> moves;
    std::string expected;
  };
  const Case cases[] = {
      {1, {}, "1*"},
      {2, {"e4"}, "1.e4 *"},
      {3, {"e4", "e5"}, "1.e4 e5 *"},
      {4, {"e4", "e5", "Nf3"}, "1.e4 e5 2.Nf3 *"},
      // Move numbers of two and more digits are taken back whole.
      {21, std::vector<std::string>(20, "Nf3"),
       "1.Nf3 Nf3 2.Nf3 Nf3 3.Nf3 Nf3 4.Nf3 Nf3 5.Nf3 Nf3 6.Nf3 Nf3 7.Nf3 Nf3\r"
       "8.Nf3 Nf3 9.Nf3 Nf3 10.Nf3 Nf3 *"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildLineText(c.ply, Line(c.moves)), c.expected) << "ply " << c.ply;
  }
}

TEST(BuildLineText, BreaksOnceTheTextPassesEachMultipleOf66) {
  // The blank that ends the text is turned into a CR when the text has grown
  // beyond 66, then 132, then 198 characters.
  EXPECT_EQ(BuildLineText(41, Line(std::vector<std::string>(40, "exd5"))),
            "1.exd5 exd5 2.exd5 exd5 3.exd5 exd5 4.exd5 exd5 5.exd5 exd5 6.exd5\r"
            "exd5 7.exd5 exd5 8.exd5 exd5 9.exd5 exd5 10.exd5 exd5 11.exd5 exd5\r"
            "12.exd5 exd5 13.exd5 exd5 14.exd5 exd5 15.exd5 exd5 16.exd5 exd5\r"
            "17.exd5 exd5 18.exd5 exd5 19.exd5 exd5 20.exd5 exd5 *");
}

TEST(BuildLineText, LongestLineKeepsWholeMovesWithinTheLimit) {
  std::vector<std::string> moves = Line(std::vector<std::string>(400, "Qh8xh1+#"));
  std::string text = BuildLineText(401, moves);
  EXPECT_LE(text.size(), kMaxLineText);
  EXPECT_GT(text.size(), kMaxLineText - 20);
  EXPECT_EQ(text.back(), '*');
  // The cut falls after a whole move, never inside one.
  char before = text[text.size() - 2];
  EXPECT_TRUE(before == ' ' || before == '\r') << text.substr(text.size() - 20);
}

}  // namespace
