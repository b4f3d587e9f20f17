/*
 * Checks which games the player, colour, date and rating filters keep, how dates are read from
 * tags and from the command line, and which ratings and year are taken from the tags. Small
 * helpers build a tag text or a filter with one kind of condition, and tables pair these with the
 * expected verdict. The loading test goes through the shared Games() store: the filter has to be
 * set there before LoadGames and put back to its default afterwards, or later loads in the same
 * process would still use it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../report_capture.h"
#include "game_fixtures.h"
#include "games/game_filters.h"
#include "games/game_store.h"

namespace {

// Tag lines as the reader stores them: joined by CR.
std::string Tags(const std::string& white, const std::string& black, const std::string& date,
                 const std::string& whiteElo = "", const std::string& blackElo = "") {
  // An empty rating leaves its tag out altogether, so the row called "empty Elo" further down
  // tests a text without a WhiteElo line.
  std::string tags = "[Event \"Club\"]\r[Date \"" + date + "\"]\r[White \"" + white + "\"]\r[Black \"" + black + "\"]";
  if (!whiteElo.empty()) tags += "\r[WhiteElo \"" + whiteElo + "\"]";
  if (!blackElo.empty()) tags += "\r[BlackElo \"" + blackElo + "\"]";
  return tags + "\r";
}

// The name is normalised before it goes into the filter, as the match depends on it: "staunton, h.
// j." has to find the stored "Staunton, H.J.".
GameFilter Player(const std::string& name, PlayerColour colour = PlayerColour::Either) {
  GameFilter filter;
  filter.player = NormalisePlayerName(name);
  filter.colour = colour;
  return filter;
}

TagDate Date(const std::string& text) {
  TagDate date;
  // EXPECT and not ASSERT, since GoogleTest's ASSERT macros need a function returning void. A text
  // that does not parse is reported, and the test goes on with the date as ParseDate left it.
  EXPECT_TRUE(ParseDate(text, date)) << text;
  return date;
}

GameFilter MinimumElo(int32_t elo) {
  GameFilter filter;
  filter.minimumElo = elo;
  return filter;
}

GameFilter Since(const std::string& text) {
  GameFilter filter;
  // The bound may be shorter than a full date: with "1851" the year alone decides, so a game of
  // 1851.07.14 passes.
  filter.hasSince = true;
  filter.since = Date(text);
  return filter;
}

GameFilter Until(const std::string& text) {
  GameFilter filter;
  // The bound takes in its whole period: until "1851" keeps 1851.07.14, until "1851.06" does not.
  // Comparing a missing month as a plain 0 would put the bound before the game.
  filter.hasUntil = true;
  filter.until = Date(text);
  return filter;
}

struct FilterCase {
  const char* what;
  GameFilter filter;
  std::string tags;
  bool kept;
};

TEST(GameFilter, KeepsTheGamesEachFilterAsksFor) {
  // The two ratings differ so that the minimum is tried on the lower one: 2500 keeps the game,
  // 2501 drops it although White is still above.
  const std::string game = Tags("Anderssen, Adolf", "Staunton, H.J.", "1851.07.14", "2600", "2500");
  const std::vector<FilterCase> cases = {
      {"no filter", GameFilter{}, game, true},
      {"player as White, other case", Player("ANDERSSEN"), game, true},
      {"player as Black, part of the name", Player("staun"), game, true},
      {"player in neither tag", Player("Morphy"), game, false},
      {"name with blanks after its dots, stored without", Player("staunton, h. j."), game, true},
      {"colour matches", Player("anderssen", PlayerColour::White), game, true},
      {"colour does not match", Player("anderssen", PlayerColour::Black), game, false},
      {"Black colour matches", Player("staunton", PlayerColour::Black), game, true},
      {"tag missing", Player("x"), "[Event \"x\"]\r", false},
      // Case is ignored in any script: UTF-8 names are folded as Unicode folds them.
      {"Latin letters beyond ASCII", Player("ánderßen"), Tags("Ánderßen, Adolf", "b", "1851.07.14"), true},
      {"capital sharp s", Player("STRAẞE"), Tags("a", "Straße, Jan", "2024.01.01"), true},
      {"one letter does not become two", Player("strasse"), Tags("a", "Straße, Jan", "2024.01.01"), false},
      {"Cyrillic", Player("таль"), Tags("ТАЛЬ, МИХАИЛ", "b", "1960.01.01"), true},
      {"Greek, final sigma", Player("ΣΠΥΡΊΔΩΝΟΣ"), Tags("a", "Σπυρίδωνος", "1990.01.01"), true},
      {"Armenian", Player("ՊԵՏՐՈՍՅԱՆ"), Tags("պետրոսյան, տիգրան", "b", "1963.01.01"), true},
      {"other letters stay apart", Player("tal"), Tags("Таль", "b", "1960.01.01"), false},
      // A name in an 8-bit code page (Latin-1 "Müller") keeps its bytes: ASCII letters fold only.
      {"8-bit bytes as they are", Player("m\xFCller"), Tags("M\xFCller, K.", "b", "1990.01.01"), true},
      {"8-bit capital is another byte", Player("M\xDCLLER"), Tags("M\xFCller, K.", "b", "1990.01.01"), false},
      {"since the same day", Since("1851.07.14"), game, true},
      {"since the next day", Since("1851.07.15"), game, false},
      {"since the year", Since("1851"), game, true},
      {"since a later year", Since("1852"), game, false},
      {"since an earlier month", Since("1851.06"), game, true},
      {"until the same day", Until("1851.07.14"), game, true},
      {"until the day before", Until("1851.07.13"), game, false},
      {"until the year", Until("1851"), game, true},
      {"until the month before", Until("1851.06"), game, false},
      // The date is unknown in the part compared.
      {"unknown day against a day", Since("1851.01.01"), Tags("a", "b", "1851.??.??"), false},
      {"unknown day against the year", Since("1851"), Tags("a", "b", "1851.??.??"), true},
      {"unknown month decided by the year", Since("1850.05.01"), Tags("a", "b", "1851.??.??"), true},
      {"unknown year", Until("2000"), Tags("a", "b", "????.??.??"), false},
      // A Date tag of no real day is a date not known at all, its year too.
      {"day written 00", Until("1851.07.30"), Tags("a", "b", "1851.07.00"), false},
      {"no such day, against the year", Since("1851"), Tags("a", "b", "1851.02.30"), false},
      {"no dots, against the year", Since("1851"), Tags("a", "b", "18510714"), false},
      {"the same year, written right", Since("1851"), Tags("a", "b", "1851.02.28"), true},
      {"no Date tag", Since("1800"), "[White \"a\"]\r[Black \"b\"]\r", false},
      {"both Elo tags at the minimum", MinimumElo(2500), game, true},
      {"one Elo below", MinimumElo(2501), game, false},
      {"empty Elo", MinimumElo(1), Tags("a", "b", "2000.01.01", "", "2400"), false},
      {"Elo not a number", MinimumElo(1), Tags("a", "b", "2000.01.01", "-", "2400"), false},
  };
  for (const FilterCase& c : cases) {
    EXPECT_EQ(PassesFilter(c.filter, c.tags), c.kept) << c.what;
  }
}

TEST(GameFilter, TagValuesAreReadFromTheirOwnLineOnly) {
  // "White" must be the tag's whole name: WhiteElo and a comment are no White tag.
  const std::string tags = "[WhiteElo \"Morphy\"]\r{[White \"Morphy\"]}\r[White \"Paulsen\"]\n[Black \"Lichtenhein\"]";
  // Morphy stands in the WhiteElo value and in the comment, while the White tag itself names
  // Paulsen.
  EXPECT_FALSE(PassesFilter(Player("morphy"), tags));
  // The Black tag follows an LF instead of a CR and has no line end after it, and must be found
  // all the same.
  EXPECT_TRUE(PassesFilter(Player("lichtenhein", PlayerColour::Black), tags));
}

// TagDateOf wants three parts in the dotted form and gives 0 for a part written wholly in question
// marks. One bad part discards the rest: 2024.13.01 gives 0, 0, 0 and not the year 2024. With the
// year unknown, 29 February is allowed, since the year may be a leap year.
TEST(GameFilter, DatesOfDateTags) {
  struct Case {
    const char* text;
    int32_t year, month, day;  // all 0: a date not known
  };
  const std::vector<Case> cases = {
      {"1851.07.14", 1851, 7, 14}, {"1851.??.??", 1851, 0, 0}, {"????.??.??", 0, 0, 0},
      {"1851.07.??", 1851, 7, 0},  {"????.07.14", 0, 7, 14},   {"1851.??.31", 1851, 0, 31},
      {"2024.02.29", 2024, 2, 29}, {"2000.02.29", 2000, 2, 29}, {"????.02.29", 0, 2, 29},
      {"2024.12.31", 2024, 12, 31}, {"2024.04.30", 2024, 4, 30},
      // Each of these is no date at all.
      {"2023.02.29", 0, 0, 0}, {"1900.02.29", 0, 0, 0}, {"2024.02.30", 0, 0, 0}, {"2024.02.31", 0, 0, 0},
      {"2024.04.31", 0, 0, 0}, {"2024.13.01", 0, 0, 0}, {"2024.00.01", 0, 0, 0}, {"2024.01.00", 0, 0, 0},
      {"2024.01.32", 0, 0, 0}, {"20240301", 0, 0, 0},   {"2024.3.1", 0, 0, 0},   {"24.03.01", 0, 0, 0},
      {"2024.03", 0, 0, 0},    {"2024", 0, 0, 0},       {"2024.03.01.", 0, 0, 0}, {"2024-03-01", 0, 0, 0},
      {"2024.?.01", 0, 0, 0},  {"2024.1?.01", 0, 0, 0}, {"2024.03. 1", 0, 0, 0},  {"", 0, 0, 0},
      {"?", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const TagDate date = TagDateOf(c.text);
    EXPECT_EQ(date.year, c.year) << c.text;
    EXPECT_EQ(date.month, c.month) << c.text;
    EXPECT_EQ(date.day, c.day) << c.text;
  }
}

TEST(GameFilter, DatesOfTheCommandLine) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"2024", true},        {"2024.03", true},    {"2024.03.09", true},  {"2024.02.29", true},
      {"2000.02.29", true},  {"0001", true},       {"2024.3.9", false},   {"2024.3", false},
      {"2023.02.29", false}, {"1900.02.29", false}, {"2024.02.31", false}, {"2024.13.01", false},
      {"2024.??.??", false}, {"2024.??", false},   {"????", false},       {"0000", false},
      {"2024.13", false},    {"2024.01.32", false}, {"2024.00", false},    {"", false},
      {"x", false},          {"2024..01", false},  {"2024.01.01.01", false}, {"12345", false},
      {"24", false},
      // The ISO form, with every part known and no dots among its dashes.
      {"2024-03-09", true},  {"2024-03", true},    {"2024-02-29", true},  {"2023-02-29", false},
      {"2024-3-9", false},   {"2024-13", false},   {"2024-03.09", false}, {"2024.03-09", false},
      {"2024-", false},      {"-2024", false},     {"2024--03", false},   {"2024-03-09-01", false},
      {"2024-?\?-?\?", false}, {"20240309", false},
  };
  for (const auto& [text, valid] : cases) {
    TagDate date;
    EXPECT_EQ(ParseDate(text, date), valid) << text;
  }
  TagDate date = Date("2024.03");
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.day, 0);
  date = Date("1851-06-09");
  EXPECT_EQ(date.year, 1851);
  EXPECT_EQ(date.month, 6);
  EXPECT_EQ(date.day, 9);
}

TEST(GameFilter, LoadingStoresOnlyTheGamesKeptAndCountsTheOthers) {
  ReportCapture console;
  std::string message;
  Games().filter = Player("anderssen", PlayerColour::White);
  ASSERT_TRUE(LoadGames(TestData("London1851.pgn"), message));
  const int kept = Games().count;
  const int32_t left = Games().filteredOut;
  // Each game of the file must turn up in one of the two counts; 251 is also what the unfiltered
  // load below stores.
  EXPECT_EQ(kept + left, 251);
  EXPECT_GT(kept, 0);
  for (int g = 1; g <= kept; ++g) {
    // The closing quote is left out of the search, so whatever follows the surname is accepted.
    EXPECT_NE(GameAt(g).text.find("[White \"Anderssen"), std::string::npos) << g;
  }
  EXPECT_EQ(console.Output(), "");
  FreeGames();
  Games().filter = Player("nobody of that name");
  // A filter that keeps nothing makes the load fail, and the message gives the number left out to
  // tell this from a file without games.
  EXPECT_FALSE(LoadGames(TestData("London1851.pgn"), message));
  EXPECT_EQ(message, "No games to get (251 left out by the filters)");
  Games().filter = GameFilter{};
  ASSERT_TRUE(LoadGames(TestData("London1851.pgn"), message));
  EXPECT_EQ(Games().count, 251);
  // The 251 counted by the failed load must not be carried into this one.
  EXPECT_EQ(Games().filteredOut, 0);
  FreeGames();
}

}  // namespace

// A fact is 0 where its tag gives no usable value, such as "?", an empty value or 12345. Of two
// BlackElo tags the first counts, 1800 and not 1900. The year needs a complete dotted date, so
// "2024.03" gives 0.
TEST(GameFacts, RatingsAndYearFromTheTags) {
  struct {
    const char* tags;
    uint16_t white, black;
    int16_t year;
  } cases[] = {
      {"[Date \"1993.??.??\"]\r[WhiteElo \"2685\"]\r[BlackElo \"2655\"]", 2685, 2655, 1993},
      {"[WhiteElo \"?\"]\r[BlackElo \"\"]\r[Date \"????.??.??\"]", 0, 0, 0},
      {"[WhiteElo \"12345\"]\n[BlackElo \"0\"]\n[Date \"20240301\"]", 0, 0, 0},
      {"[Event \"x\"]\r[BlackElo \"1800\"]\r[BlackElo \"1900\"]\r[Date \"2024.03\"]", 0, 1800, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tags);
    const GameFacts facts = FactsOf(c.tags);
    EXPECT_EQ(facts.whiteElo, c.white);
    EXPECT_EQ(facts.blackElo, c.black);
    EXPECT_EQ(facts.year, c.year);
  }
}
