#include "run/game_list.h"

#include <gtest/gtest.h>

namespace {

TEST(GameListRow, ColumnsFilledByCharactersAndWidenedByLongNames) {
  const struct {
    std::string row;
    std::string expected;
  } cases[] = {
      {FormatGameListRow("Game", "White", "Black", "Result", "Date", "Event"),
       " Game  White                Black                Result   Date        Event"},
      {FormatGameListRow("8", "Anderssen, Adolf", "Kieseritzky, Lionel", "1-0", "1851.??.??", "London"),
       "    8  Anderssen, Adolf     Kieseritzky, Lionel  1-0      1851.??.??  London"},
      // A name in UTF-8 is filled up by the characters it shows.
      {FormatGameListRow("1234567", "Réti, Richard", "Nimzowitsch, Aron", "1/2-1/2", "1925.??.??", ""),
       "1234567  Réti, Richard        Nimzowitsch, Aron    1/2-1/2  1925.??.??"},
      // A name wider than its column widens the line and keeps its two blanks.
      {FormatGameListRow("14", "Loewenthal, Johann Jacob", "", "*", "", "London m9"),
       "   14  Loewenthal, Johann Jacob                       *                    London m9"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.row, c.expected);
}

}  // namespace
