#include "run/candidate_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "run/console_window.h"
#include "tree/position_table.h"

namespace {

Candidate Make(const std::string& move, int64_t occurrences, int64_t white, int64_t draws, int64_t black,
               double rating) {
  Candidate c;
  c.moveText = move;
  c.occurrences = occurrences;
  c.whiteWins = white;
  c.draws = draws;
  c.blackWins = black;
  c.rating = rating;
  return c;
}

TEST(CandidateRow, ColumnsPercentagesAndRating) {
  struct Case {
    int v;
    Candidate c;
    std::string row;
  };
  const Case cases[] = {
      {1, Make("e4", 185, 198, 37, 194, -0.71),
       "   1       e4   185    198    37   194    46.2   8.6  45.2   -0.71"},
      {1, Make("e4", 120, 50, 40, 30, 12.34),
       "   1       e4   120     50    40    30    41.7  33.3  25.0   12.34"},
      // The end of a line: no results, no rating.
      {3, Make("*END*", 1, 0, 0, 0, -77.77),
       "   3    *END*     1      0     0     0     0.0   0.0   0.0 "},
      // Halves round away from zero, in the percentages and in the rating.
      {12, Make("Nbd7", 16, 1, 1, 14, -2.875),
       "  12     Nbd7    16      1     1    14     6.3   6.3  87.5   -2.88"},
      {15, Make("O-O-O", 3, 1, 2, 0, 1.125),
       "  15    O-O-O     3      1     2     0    33.3  66.7   0.0    1.13"},
      // Any rating that reads "77." is not shown; others holding 77 are.
      {2, Make("d4", 9, 5, 3, 1, 77.5), "   2       d4     9      5     3     1    55.6  33.3  11.1 "},
      {2, Make("d4", 9, 5, 3, 1, -177.0), "   2       d4     9      5     3     1    55.6  33.3  11.1 "},
      {2, Make("d4", 9, 5, 3, 1, -0.77), "   2       d4     9      5     3     1    55.6  33.3  11.1   -0.77"},
      {2, Make("d4", 9, 5, 3, 1, 0.0), "   2       d4     9      5     3     1    55.6  33.3  11.1    0.00"},
      // Counts show as unsigned 16-bit; saturated tallies still give sane shares.
      {4, Make("c4", -1, 32767, 32767, 32767, 5.0),
       "   4       c4 65535  32767 32767 32767    33.3  33.3  33.3    5.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatCandidateRow(c.v, c.c), c.row) << c.c.moveText << " " << c.c.rating;
  }
}

// Large mode counts in 64 bits: a count as wide as its column, or wider,
// still has a blank before it and widens the row; narrower ones keep the
// default mode's columns.
TEST(CandidateRow, WideCountsNeverTouchTheCountBefore) {
  struct Case {
    int v;
    Candidate c;
    std::string row;
  };
  const Case cases[] = {
      {1, Make("e4", 2199690, 973509, 619828, 606353, 1.25),
       "   1       e4 2199690 973509 619828 606353    44.3  28.2  27.6    1.25"},
      {2, Make("Nf3", 1234584, 1234567, 5, 12, 5.0),
       "   2      Nf3 1234584 1234567     5    12   100.0   0.0   0.0    5.00"},
      {3, Make("d4", 200000, 99999, 100000, 1, -77.77),
       "   3       d4 200000  99999 100000     1    50.0  50.0   0.0 "},
      {4, Make("c4", 99999, 99999, 99999, 99999, -1.0),
       "   4       c4 99999  99999 99999 99999    33.3  33.3  33.3   -1.00"},
      {12345, Make("a3", 102, 12, 34, 56, 0.0),
       "12345       a3   102     12    34    56    11.8  33.3  54.9    0.00"},
  };
  Positions().limits = kLargeLimits;
  for (const Case& c : cases) {
    EXPECT_EQ(FormatCandidateRow(c.v, c.c), c.row) << c.c.moveText;
  }
  Positions().limits = kDefaultLimits;
}

TEST(CandidateRow, PrintedRowAndHeaderLineUp) {
  std::istringstream in;
  std::ostringstream out;
  SetConsoleStreams(&in, &out);
  PrintCandidateHeader();
  PrintCandidateRow(1, Make("e4", 120, 50, 40, 30, 12.34));
  SetConsoleStreams(nullptr, nullptr);
  const std::string expected =
      "\n"
      "                    Total Possible Paths\n"
      "\n"
      "               Total  White       Black\n"
      "              Boards  Wins  Draws  Wins    W %   D %   B %    Rate\n"
      "   1       e4   120     50    40    30    41.7  33.3  25.0   12.34\n";
  EXPECT_EQ(out.str(), expected);
}

}  // namespace
