/*
 * Passes lists of words to ParseCommandLine and checks either the settings they produce or the
 * exact text of the refusal. Each parse gets a fresh CommandLineSettings, so a value found there
 * comes from that command line or is a default. AnswersRunEntry, ExportsTree and
 * ExportsToStandardOutput are then asked about the filled settings, since they derive their
 * answers from which options were given. The parser and OptionsHelp both work from a table of
 * options; a test may hand in its own table, otherwise the program's table is used.
 */
#include <gtest/gtest.h>

#include "run/command_line.h"

namespace {

using Words = std::vector<std::string>;

// One command line, without the program name, and its expected outcome. When ok is false only the
// error text counts, and the other fields are just fillers.
struct ParseCase {
  Words words;
  bool ok;
  bool help;
  bool version;
  Words gamesFiles;
  std::string error;
};

TEST(CommandLine, OptionsAndGamesFiles) {
  // An empty command line is accepted, and "--help" does not stop the reading, so a file named
  // before it is still kept. Option names must match exactly: upper case, a single dash before a
  // long name and a lone "-" are all refused as unknown.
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
    // The empty command line has no first word to label a failure with, and reading words[0] there
    // would be out of bounds.
    std::string shown = c.words.empty() ? "(none)" : c.words[0];
    EXPECT_EQ(ParseCommandLine(c.words, settings, error), c.ok) << shown;
    EXPECT_EQ(error, c.error) << shown;
    // A refused command line is judged by its message alone; what the settings hold after a
    // refusal is not tested.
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
       // The empty value needs its own check, because find_first_not_of finds nothing in an empty
       // string and would let it pass as all digits. Returning false is what makes the parser
       // report "bad value".
       if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return false;
       // Values share the list with the file names, so the expected lists also prove that words
       // are handled from left to right: "g.pgn --plies 7" gives "g.pgn" first and then "plies 7".
       s.gamesFiles.push_back("plies " + value);
       return true;
     }},
};

TEST(CommandLine, OptionsWithAValue) {
  // The word after an option that takes a value is always its value, even when it starts with a
  // dash: "--plies -1" is a bad value, not an unknown option. "--help" is unknown here because the
  // table passed in replaces the program's own instead of adding to it.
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
  // The help text starts after 28 columns: six blanks, the nine characters of "--plies N" and
  // thirteen blanks of padding.
  EXPECT_EQ(OptionsHelp(kValueOptions), "      --plies N             replay N plies\n");
}

TEST(CommandLine, FiltersAnswersAndExports) {
  CommandLineSettings s;
  std::string error;
  // Dates may stop at the month or the year, as "1851.06" and "1852" do. The option letter is
  // taken in upper case too, here "R".
  ASSERT_TRUE(ParseCommandLine({"--player", "Anderssen", "--color", "black", "--since", "1851.06", "--until", "1852",
                                "--min-elo", "2000", "--plies", "12", "--min-games", "3", "--options", "R",
                                "--export-pgn", "t.pgn", "--export-tsv", "t.tsv", "games.pgn"},
                               s, error))
      << error;
  EXPECT_EQ(s.filter.player, "Anderssen");
  EXPECT_EQ(s.filter.colour, PlayerColour::Black);
  EXPECT_TRUE(s.filter.hasSince);
  EXPECT_EQ(s.filter.since.month, 6);
  EXPECT_TRUE(s.filter.hasUntil);
  EXPECT_EQ(s.filter.until.year, 1852);
  EXPECT_EQ(s.filter.minimumElo, 2000);
  EXPECT_EQ(s.plies, 12);
  EXPECT_EQ(s.minimumGames, 3);
  EXPECT_EQ(s.runOption, 2);
  EXPECT_EQ(s.exportPgn, "t.pgn");
  EXPECT_EQ(s.exportTsv, "t.tsv");
  EXPECT_TRUE(AnswersRunEntry(s));
  EXPECT_TRUE(ExportsTree(s));

  // A filter alone neither answers the run questions nor asks for an export, so both must stay
  // false.
  CommandLineSettings none;
  ASSERT_TRUE(ParseCommandLine({"--player", "x", "games.pgn"}, none, error));
  EXPECT_FALSE(AnswersRunEntry(none));
  EXPECT_FALSE(ExportsTree(none));
  // 1000 is the highest depth accepted, as 1001 is refused in the test of bad values. Giving the
  // plies is enough by itself to answer the run entry, even with no games file named.
  CommandLineSettings plies;
  ASSERT_TRUE(ParseCommandLine({"--plies", "1000"}, plies, error));
  EXPECT_TRUE(AnswersRunEntry(plies));
}

TEST(CommandLine, ExplorerView) {
  CommandLineSettings s;
  std::string error;
  // The explorer view goes together with the plies, while an export or option l beside it is
  // refused.
  ASSERT_TRUE(ParseCommandLine({"--explorer", "--plies", "24", "g.pgn"}, s, error)) << error;
  EXPECT_TRUE(s.explorer);
  EXPECT_TRUE(AnswersRunEntry(s));
  CommandLineSettings none;
  ASSERT_TRUE(ParseCommandLine({"g.pgn"}, none, error));
  EXPECT_FALSE(none.explorer);
}

// Help texts are wrapped at blanks to lines of at most 79 columns, each line
// after the first under the first; a line break written in the text is a blank.
TEST(CommandLine, HelpFitsATerminalOf80Columns) {
  // The last member of each row can be null because these rows are only printed and never parsed.
  const CommandLineOption wrapped[] = {
      {"--wide", nullptr, "FILE",
       "a help text long enough to need three lines of the usage text, as the help texts of some options\n"
       "  are, with a-word-that-is-longer-than-any-line-of-the-help-text", nullptr},
      {"--a-name-too-long-for-the-column", nullptr, "VALUE", "short", nullptr},
  };
  // The text has 79 - 28 = 51 columns. The long word has 52 characters, so it does not fit even on
  // a line of its own; it is put there uncut and runs one column over, which leaves "with" alone
  // on the line before. A name too long for its column is followed by two blanks and the text on
  // the same line.
  EXPECT_EQ(OptionsHelp(wrapped),
            "      --wide FILE           a help text long enough to need three lines of the\n"
            "                            usage text, as the help texts of some options are,\n"
            "                            with\n"
            "                            a-word-that-is-longer-than-any-line-of-the-help-text\n"
            "      --a-name-too-long-for-the-column VALUE  short\n");
  // Now the program's own table is measured, so a new option whose help holds an unbreakable word
  // of more than 51 characters fails here. The walk goes from one line break to the next and needs
  // the last line to end with one as well.
  const std::string help = OptionsHelp();
  for (std::size_t start = 0; start < help.size();) {
    const std::size_t end = help.find('\n', start);
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    start = end + 1;
  }
}

// "--name=value" gives an option its value in one word, as "--name value" does in two.
TEST(CommandLine, ValueAfterEquals) {
  CommandLineSettings s;
  std::string error;
  // Both forms are mixed with an option that takes no value and with a file name. As an export
  // file, "-" stands for standard output, though as a word by itself it is refused.
  ASSERT_TRUE(ParseCommandLine({"--plies=10", "--min-games=3", "--player=Tal, M.=x", "--since=1960-03",
                                "--export-tsv=-", "--large", "g.pgn"},
                               s, error))
      << error;
  EXPECT_EQ(s.plies, 10);
  EXPECT_EQ(s.minimumGames, 3);
  EXPECT_EQ(s.filter.player, "Tal, M.=x");  // the first "=" ends the name
  EXPECT_EQ(s.filter.since.year, 1960);
  EXPECT_EQ(s.filter.since.month, 3);
  EXPECT_EQ(s.exportTsv, "-");
  EXPECT_TRUE(ExportsToStandardOutput(s));
  EXPECT_EQ(s.gamesFiles, Words{"g.pgn"});

  // An equals sign always counts as giving a value. "--plies=" is therefore a bad, empty value and
  // not a missing one, and "--large=" is refused although nothing follows the sign. Only words
  // with two dashes are split: "-h=1" is reported whole, while "--=3" is cut to the name "--" and
  // reported as unknown instead of ending the options.
  const std::pair<Words, std::string> refused[] = {
      {{"--plies="}, "quarnel: bad value for --plies:  (see quarnel --help)"},
      {{"--plies=x"}, "quarnel: bad value for --plies: x (see quarnel --help)"},
      {{"--help=yes"}, "quarnel: option --help takes no value (see quarnel --help)"},
      {{"--large="}, "quarnel: option --large takes no value (see quarnel --help)"},
      {{"--plie=3"}, "quarnel: unknown option --plie (see quarnel --help)"},
      {{"-h=1"}, "quarnel: unknown option -h=1 (see quarnel --help)"},
      {{"--=3"}, "quarnel: unknown option -- (see quarnel --help)"},
  };
  // The error string is carried over from one case to the next, so the parser has to replace its
  // content and not append to it.
  for (const auto& [words, expected] : refused) {
    CommandLineSettings settings;
    EXPECT_FALSE(ParseCommandLine(words, settings, error)) << words[0];
    EXPECT_EQ(error, expected);
  }
  // After "--" the word is not split at its equals sign either. The plies stay at 0, a value the
  // option itself refuses, so 0 can only mean that none were given.
  CommandLineSettings files;
  ASSERT_TRUE(ParseCommandLine({"--", "--plies=3"}, files, error));
  EXPECT_EQ(files.gamesFiles, Words{"--plies=3"});
  EXPECT_EQ(files.plies, 0);
}

TEST(CommandLine, CutPointsAndByteRange) {
  CommandLineSettings s;
  std::string error;
  // The end of the range is larger than 32 bits can hold, whose limit is 4294967295, so offsets in
  // very large files must come through whole. The three options depend on each other: the first
  // line needs the byte range, and the byte range needs "--large".
  ASSERT_TRUE(ParseCommandLine({"--large", "--byte-range", "1024-99999999999", "--first-line", "31", "g.pgn"}, s,
                               error))
      << error;
  EXPECT_EQ(s.rangeStart, 1024u);
  EXPECT_EQ(s.rangeEnd, 99999999999u);
  EXPECT_EQ(s.rangeLine, 31);
  CommandLineSettings cut;
  // Unlike the byte range, cut points are accepted without "--large"; they do need a games file.
  ASSERT_TRUE(ParseCommandLine({"--cut-points", "8", "g.pgn"}, cut, error)) << error;
  EXPECT_EQ(cut.cutParts, 8);
  // The default range runs from 0 to SIZE_MAX and so leaves nothing out. Zero parts and line zero
  // are refused when typed, which lets zero stand for an option that was not given.
  CommandLineSettings none;
  ASSERT_TRUE(ParseCommandLine({"g.pgn"}, none, error));
  EXPECT_EQ(none.cutParts, 0);
  EXPECT_EQ(none.rangeStart, 0u);
  EXPECT_EQ(none.rangeEnd, SIZE_MAX);
  EXPECT_EQ(none.rangeLine, 0);
}

TEST(CommandLine, TreeFilesTakeThePlaceOfTheGamesFile) {
  CommandLineSettings opened;
  std::string error;
  // No games file is named, and opening a tree for viewing is not an export.
  ASSERT_TRUE(ParseCommandLine({"--tree", "t.tree", "--explorer", "--large"}, opened, error)) << error;
  EXPECT_EQ(opened.treeFile, "t.tree");
  EXPECT_FALSE(ExportsTree(opened));
  // An export normally requires a games file on the command line; an opened tree satisfies that
  // requirement.
  CommandLineSettings exported;
  ASSERT_TRUE(ParseCommandLine({"--tree", "t.tree", "--export-tsv", "t.tsv"}, exported, error)) << error;
  EXPECT_TRUE(ExportsTree(exported));
  // A merge and a saved tree are exports: no browser, no plies question.
  CommandLineSettings merged;
  // The word after "--merge-trees" is the file to write, and the remaining names are the trees to
  // read, kept in gamesFiles in their given order. A minimum number of games may be set for a
  // merge, whereas plies and filters are refused because they come from the trees.
  ASSERT_TRUE(ParseCommandLine({"--min-games", "7", "--merge-trees", "m.tree", "a.tree", "b.tree"}, merged, error));
  EXPECT_EQ(merged.gamesFiles, (std::vector<std::string>{"a.tree", "b.tree"}));
  EXPECT_TRUE(ExportsTree(merged) && AnswersRunEntry(merged));
  // Saving a tree counts as an export without either export option, and it answers the run entry
  // with no plies given.
  CommandLineSettings saved;
  ASSERT_TRUE(ParseCommandLine({"--large", "--save-tree", "p.tree", "p.pgn"}, saved, error)) << error;
  EXPECT_TRUE(ExportsTree(saved) && AnswersRunEntry(saved));
}

TEST(CommandLine, BadValuesAndCombinationsAreRefused) {
  const std::pair<Words, std::string> cases[] = {
      {{"--plies", "0"}, "quarnel: bad value for --plies: 0 (see quarnel --help)"},
      {{"--plies", "1001"}, "quarnel: bad value for --plies: 1001 (see quarnel --help)"},
      {{"--plies", "24,5"}, "quarnel: bad value for --plies: 24,5 (see quarnel --help)"},
      {{"--min-games", "-3"}, "quarnel: bad value for --min-games: -3 (see quarnel --help)"},
      {{"--options", "rl"}, "quarnel: bad value for --options: rl (see quarnel --help)"},
      {{"--color", "red"}, "quarnel: bad value for --color: red (see quarnel --help)"},
      {{"--since", "2024.??.??"}, "quarnel: bad value for --since: 2024.??.?? (see quarnel --help)"},
      {{"--until", "yesterday"}, "quarnel: bad value for --until: yesterday (see quarnel --help)"},
      {{"--min-elo", "x"}, "quarnel: bad value for --min-elo: x (see quarnel --help)"},
      {{"--player", ""}, "quarnel: bad value for --player:  (see quarnel --help)"},
      {{"--export-pgn"}, "quarnel: option --export-pgn needs a value (see quarnel --help)"},
      {{"--color", "white", "g.pgn"}, "quarnel: --color needs --player (see quarnel --help)"},
      {{"--export-tsv", "t.tsv"}, "quarnel: an export needs the games file on the command line (see quarnel --help)"},
      {{"--export-pgn", "t", "--export-tsv", "t", "g.pgn"},
       "quarnel: --export-pgn and --export-tsv need two different files (see quarnel --help)"},
      {{"--export-pgn", "out/t", "--export-tsv", "./out//x/../t", "g.pgn"},
       "quarnel: --export-pgn and --export-tsv need two different files (see quarnel --help)"},
      {{"--export-pgn", "-", "--export-tsv=-", "g.pgn"},
       "quarnel: --export-pgn and --export-tsv cannot both write to standard output (see quarnel --help)"},
      {{"--options", "l", "--export-pgn", "t.pgn", "g.pgn"},
       "quarnel: option l lists looping games and makes no tree to export (see quarnel --help)"},
      {{"--explorer", "--export-tsv", "t.tsv", "g.pgn"},
       "quarnel: --explorer is a view of the browser, which an export or option l does not open (see quarnel --help)"},
      {{"--options", "l", "--explorer"},
       "quarnel: --explorer is a view of the browser, which an export or option l does not open (see quarnel --help)"},
      {{"--large", "--byte-range", "5-5", "g.pgn"}, "quarnel: bad value for --byte-range: 5-5 (see quarnel --help)"},
      {{"--large", "--byte-range", "7-", "g.pgn"}, "quarnel: bad value for --byte-range: 7- (see quarnel --help)"},
      {{"--large", "--byte-range", "-7", "g.pgn"}, "quarnel: bad value for --byte-range: -7 (see quarnel --help)"},
      {{"--large", "--byte-range", "1+7", "g.pgn"}, "quarnel: bad value for --byte-range: 1+7 (see quarnel --help)"},
      {{"--byte-range", "0-7", "g.pgn"}, "quarnel: --byte-range needs --large (see quarnel --help)"},
      {{"--cut-points", "0", "g.pgn"}, "quarnel: bad value for --cut-points: 0 (see quarnel --help)"},
      {{"--large", "--byte-range", "0-7", "--first-line", "0", "g.pgn"},
       "quarnel: bad value for --first-line: 0 (see quarnel --help)"},
      {{"--large", "--first-line", "3", "g.pgn"}, "quarnel: --first-line needs --byte-range (see quarnel --help)"},
      {{"--cut-points", "4"}, "quarnel: --cut-points needs the games file on the command line (see quarnel --help)"},
      {{"--save-tree", "t.tree", "g.pgn"}, "quarnel: --save-tree needs --large (see quarnel --help)"},
      {{"--large", "--save-tree", "t", "--export-tsv", "./t", "g.pgn"},
       "quarnel: --save-tree and an export need two different files (see quarnel --help)"},
      {{"--tree", "t.tree", "g.pgn"}, "quarnel: --tree takes the place of the games file (see quarnel --help)"},
      {{"--tree", "t.tree", "--min-games", "3"},
       "quarnel: --tree takes the plies, minimum games and filters of its tree (see quarnel --help)"},
      {{"--tree", "t.tree", "--player", "Tal"},
       "quarnel: --tree takes the plies, minimum games and filters of its tree (see quarnel --help)"},
      {{"--tree", "t.tree", "--large", "--save-tree", "u.tree"},
       "quarnel: --save-tree writes the tree of a build, not of an opened tree (see quarnel --help)"},
      {{"--merge-trees", "m.tree"}, "quarnel: --merge-trees needs the tree files to merge (see quarnel --help)"},
      {{"--merge-trees", "m.tree", "--plies", "20", "a.tree"},
       "quarnel: --merge-trees takes the plies and filters of its tree files (see quarnel --help)"},
      {{"--merge-trees", "m.tree", "--export-tsv", "m.tsv", "a.tree"},
       "quarnel: --merge-trees writes a tree file and nothing else (see quarnel --help)"},
  };
  // The message is compared in full, because it tells which rule refused the words; several cases
  // break a rule that a similar case passes.
  for (const auto& [words, expected] : cases) {
    CommandLineSettings settings;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(words, settings, error)) << words[0];
    EXPECT_EQ(error, expected);
  }
}

}  // namespace
