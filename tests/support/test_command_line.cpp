/*
 * Runs ParseCommandLine over tables of word lists and compares the result, the error text and the
 * settings with what each row expects. The first test uses the parser's own options; the second
 * hands it kValueOptions, whose one row takes a value and checks it through a callback. Each row
 * starts from fresh settings, because the callback appends to them.
 */
#include <gtest/gtest.h>

#include "support/command_line.h"

namespace {

using Words = std::vector<std::string>;

// The expected outcome for one list of words. When ok is false only error is compared, and the
// other fields are fillers.
struct ParseCase {
  Words words;
  bool ok;
  bool help;
  bool version;
  Words gamesFiles;
  std::string error;
};

TEST(CommandLine, OptionsAndGamesFiles) {
  const ParseCase cases[] = {
      {{}, true, false, false, {}, ""},
      {{"games.pgn"}, true, false, false, {"games.pgn"}, ""},
      {{"-h"}, true, true, false, {}, ""},
      {{"--help"}, true, true, false, {}, ""},
      {{"--version"}, true, false, true, {}, ""},
      {{"games.pgn", "--help"}, true, true, false, {"games.pgn"}, ""},
      // Two names are both kept: the start-up dialogue refuses more than one.
      {{"a.pgn", "b.pgn"}, true, false, false, {"a.pgn", "b.pgn"}, ""},
      // After "--" a word that starts with "-" is a file name.
      {{"--", "-odd.pgn", "--help"}, true, false, false, {"-odd.pgn", "--help"}, ""},
      {{"--lage", "games.pgn"}, false, false, false, {}, "quarnel: unknown option --lage (see quarnel --help)"},
      {{"-x"}, false, false, false, {}, "quarnel: unknown option -x (see quarnel --help)"},
      {{"-"}, false, false, false, {}, "quarnel: unknown option - (see quarnel --help)"},
      {{"-help"}, false, false, false, {}, "quarnel: unknown option -help (see quarnel --help)"},
      {{"--HELP"}, false, false, false, {}, "quarnel: unknown option --HELP (see quarnel --help)"},
  };
  for (const ParseCase& c : cases) {
    CommandLineSettings settings;
    std::string error;
    // Names the row in a failure message; an empty word list has no first word to show.
    std::string shown = c.words.empty() ? "(none)" : c.words[0];
    EXPECT_EQ(ParseCommandLine(c.words, settings, error), c.ok) << shown;
    EXPECT_EQ(error, c.error) << shown;
    if (!c.ok) continue;
    EXPECT_EQ(settings.help, c.help) << shown;
    EXPECT_EQ(settings.version, c.version) << shown;
    EXPECT_EQ(settings.gamesFiles, c.gamesFiles) << shown;
  }
}

// A table with an option that takes a value, as rows of the program will:
// the value is checked, and kept here among the words for want of a field.
const CommandLineOption kValueOptions[] = {
    {"--plies", nullptr, "N", "replay N plies",
     [](CommandLineSettings& s, const std::string& value) {
       // The test for empty is needed, since find_first_not_of returns npos for an empty string
       // too and would let it pass. For "-1" the minus sign is found at index 0, so the callback
       // refuses it and the parser reports a bad value.
       if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return false;
       s.gamesFiles.push_back("plies " + value);
       return true;
     }},
};

TEST(CommandLine, OptionsWithAValue) {
  // The value keeps its place among the files: with --plies 7 after g.pgn the list is g.pgn, then
  // plies 7. The table given stands in for the parser's own options, which is why --help is
  // unknown here.
  const ParseCase cases[] = {
      {{"--plies", "12", "g.pgn"}, true, false, false, {"plies 12", "g.pgn"}, ""},
      {{"g.pgn", "--plies", "7"}, true, false, false, {"g.pgn", "plies 7"}, ""},
      {{"--plies"}, false, false, false, {}, "quarnel: option --plies needs a value (see quarnel --help)"},
      {{"--plies", "x"}, false, false, false, {}, "quarnel: bad value for --plies: x (see quarnel --help)"},
      {{"--plies", "-1"}, false, false, false, {}, "quarnel: bad value for --plies: -1 (see quarnel --help)"},
      {{"--help"}, false, false, false, {}, "quarnel: unknown option --help (see quarnel --help)"},
  };
  for (const ParseCase& c : cases) {
    CommandLineSettings settings;
    std::string error;
    EXPECT_EQ(ParseCommandLine(c.words, settings, error, kValueOptions), c.ok) << c.words[0];
    EXPECT_EQ(error, c.error) << c.words[0];
    if (c.ok) {
      EXPECT_EQ(settings.gamesFiles, c.gamesFiles) << c.words[0];
    }
  }
  EXPECT_EQ(OptionsHelp(kValueOptions), "      --plies N             replay N plies\n");
}

}  // namespace
