/*
 * Turns the words after the program's name into settings by way of one table of options, from
 * which the help text is made as well. ParseCommandLine finds the row of each option and lets its
 * setter store the value. Which options go together is checked only after the last word, so their
 * order on the command line does not matter. An option that was not given is known by its field's
 * default (zero, an empty text, SIZE_MAX), and the setters refuse values that would look like it.
 */
#include "run/command_line.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "support/file_services.h"
#include "support/text_utils.h"

namespace {

// A number from 1 to highest, or 0 for anything else.
int32_t NumberInRange(const std::string& text, int32_t highest) {
  // The length is limited before the conversion, so no value exceeds 99999; "000024" is refused
  // for its six characters.
  if (text.empty() || text.size() > 5 || !IsNumber(text)) return 0;
  int32_t value = ToNumberOrZero(text);
  return value >= 1 && value <= highest ? value : 0;
}

// The run option of the plies question's letters: 2 for r, 3 for l, 0 for
// anything else.
int16_t RunOptionOf(const std::string& letters) {
  // The whole text is compared, so the two letters together ("rl") give 0 and are refused by the
  // setter.
  if (letters == "r" || letters == "R") return 2;
  if (letters == "l" || letters == "L") return 3;
  return 0;
}

// A byte offset or a line number: digits, at most 18 of them.
template <typename Number>
bool ParseOffset(const std::string& digits, Number& value) {
  // Eighteen digits stay below 10^18, which fits a signed 64-bit number: the conversion cannot
  // overflow and the cast loses nothing.
  if (digits.empty() || digits.size() > 18 || !IsNumber(digits)) return false;
  value = static_cast<Number>(std::stoull(digits));
  return true;
}

// "FROM-TO": two offsets, FROM before TO.
bool ParseByteRange(const std::string& text, std::size_t& from, std::size_t& to) {
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos) return false;
  // "100-250" gives 100 and 250, while "250-250" is refused as an empty range. A refused text may
  // already have changed from, which does no harm as the parse ends there.
  return ParseOffset(text.substr(0, dash), from) && ParseOffset(text.substr(dash + 1), to) && from < to;
}

// The setters of a switch and of an option whose value is a text that
// must not be empty.
template <bool CommandLineSettings::*Field>
bool SetSwitch(CommandLineSettings& s, const std::string&) {
  s.*Field = true;
  return true;
}
// With the field as a template argument, each instance is a plain function, which the table's
// function pointer can hold; a lambda that captured the field could not be stored there.
template <std::string CommandLineSettings::*Field>
bool SetText(CommandLineSettings& s, const std::string& v) {
  s.*Field = v;
  return !v.empty();
}

// Adding an option is adding a row: its names, its value, its help line and
// the field it fills.
constexpr CommandLineOption kOptions[] = {
    {"--help", "-h", nullptr, "show this help and end",
     &SetSwitch<&CommandLineSettings::help>},
    {"--version", nullptr, nullptr, "show the version and end",
     &SetSwitch<&CommandLineSettings::version>},
    {"--player", nullptr, "NAME", "only games with NAME in the White or Black tag, in any case and any script",
     [](CommandLineSettings& s, const std::string& v) {
       // An empty name is refused because an empty player means that no player filter is set.
       s.filter.player = v;
       return !v.empty();
     }},
    {"--color", nullptr, "white|black", "with --player: only games where that player has that colour",
     [](CommandLineSettings& s, const std::string& v) {
       if (v == "white") s.filter.colour = PlayerColour::White;
       if (v == "black") s.filter.colour = PlayerColour::Black;
       // Any other word leaves the colour unchanged and is refused.
       return v == "white" || v == "black";
     }},
    {"--since", nullptr, "DATE", "only games of DATE or later: YYYY, YYYY-MM or YYYY-MM-DD, or with dots as Date tags have them",
     [](CommandLineSettings& s, const std::string& v) { return s.filter.hasSince = ParseDate(v, s.filter.since); }},
    {"--until", nullptr, "DATE",
     "only games of DATE or earlier; with a date filter, a game whose date is unknown in the part compared is left "
     "out",
     [](CommandLineSettings& s, const std::string& v) { return s.filter.hasUntil = ParseDate(v, s.filter.until); }},
    {"--min-elo", nullptr, "N", "only games in which both ratings (WhiteElo, BlackElo) are N or more",
     [](CommandLineSettings& s, const std::string& v) {
       // A 0 from NumberInRange means both a refused number and no filter, so the setter accepts
       // only what is above 0. The plies, minimum games and cut points below follow the same rule.
       s.filter.minimumElo = NumberInRange(v, 99999);
       return s.filter.minimumElo > 0;
     }},
    {"--plies", nullptr, "N", "answer the plies question: 1 to 1000 (default 24)",
     [](CommandLineSettings& s, const std::string& v) { return (s.plies = static_cast<int16_t>(NumberInRange(v, 1000))) > 0; }},
    {"--min-games", nullptr, "N", "answer it: minimum games 1 to 1000 (default 5)",
     [](CommandLineSettings& s, const std::string& v) { return (s.minimumGames = static_cast<int16_t>(NumberInRange(v, 1000))) > 0; }},
    {"--options", nullptr, "LETTERS", "answer it: r removes annotations; l lists the games that repeat a position",
     [](CommandLineSettings& s, const std::string& v) { return (s.runOption = RunOptionOf(v)) > 0; }},
    {"--explorer", nullptr, nullptr, "browse by games: results, Elo and year of each move",
     &SetSwitch<&CommandLineSettings::explorer>},
    {"--export-pgn", nullptr, "FILE",
     "write the tree to FILE as PGN with variations, and open no browser; - writes it to standard output, and the "
     "run's own text then goes to standard error",
     &SetText<&CommandLineSettings::exportPgn>},
    {"--export-tsv", nullptr, "FILE", "write the tree's moves to FILE as a tab-separated table (- as for --export-pgn)",
     &SetText<&CommandLineSettings::exportTsv>},
    {"--save-tree", nullptr, "FILE", "with --large: write the analysed tree to FILE; no browser",
     &SetText<&CommandLineSettings::saveTree>},
    {"--tree", nullptr, "FILE", "open the tree FILE saved by --save-tree in place of a games file",
     &SetText<&CommandLineSettings::treeFile>},
    {"--merge-trees", nullptr, "OUT",
     "write to OUT the tree of the games of the tree files named after it, in turn, as one run over their games "
     "files gives",
     &SetText<&CommandLineSettings::mergedTree>},
    {"--large", nullptr, nullptr,
     "large collections: no fixed tables, all cores; annotations are removed and games that cannot be used left out "
     "and listed",
     &SetSwitch<&CommandLineSettings::large>},
    {"--cut-points", nullptr, "N",
     "print where the games file may be cut into N parts that read as in the whole file (offset, line); end",
     [](CommandLineSettings& s, const std::string& v) { return (s.cutParts = NumberInRange(v, 99999)) > 0; }},
    {"--byte-range", nullptr, "FROM-TO",
     "with --large: read only the bytes FROM to TO (not included) of the games file, FROM a cut point",
     [](CommandLineSettings& s, const std::string& v) { return ParseByteRange(v, s.rangeStart, s.rangeEnd); }},
    {"--first-line", nullptr, "N",
     "with --byte-range: the number of the line at FROM as --cut-points gives it (else the lines are counted)",
     [](CommandLineSettings& s, const std::string& v) { return ParseOffset(v, s.rangeLine) && s.rangeLine > 0; }},
};

// Where the help texts start, and the columns their lines fill at most.
constexpr std::size_t kHelpColumn = 28;
// Leaves 79 - 28 = 51 columns for the help text on each line.
constexpr std::size_t kHelpWidth = 79;

// The result points into the caller's table, or is nullptr for an unknown word. The short name is
// tested for nullptr first, since a string_view cannot be compared with a null pointer.
const CommandLineOption* FindOption(std::span<const CommandLineOption> options, std::string_view word) {
  for (const CommandLineOption& option : options) {
    if (word == option.name || (option.shortName && word == option.shortName)) return &option;
  }
  return nullptr;
}

std::string SeeHelp() { return " (see quarnel --help)"; }

// Whether two names lead to one file as written: "t.pgn" and "./t.pgn" do;
// a name not given leads to none.
bool SameName(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  const auto normal = [](const std::string& name) {
    // lexically_normal works on the text alone, so the files need not exist yet, as is usual for
    // files about to be written.
    return std::filesystem::path(AbsoluteName(name)).lexically_normal();
  };
  return normal(a) == normal(b);
}

// A tree opened or merged brings its plies, filters and options with it.
bool AsksForABuild(const CommandLineSettings& s) {
  return s.plies > 0 || s.runOption > 0 || FilterIsSet(s.filter);
}

// The part of the combination check for runs that start from tree files; an empty result means no
// objection. With --merge-trees the words that are not options are the trees to merge, so
// gamesFiles must not be empty, whereas with --tree it must be.
std::string TreeCombinationError(const CommandLineSettings& s) {
  if (!s.mergedTree.empty()) {
    if (!s.treeFile.empty() || !s.saveTree.empty() || !s.exportPgn.empty() || !s.exportTsv.empty() || s.explorer) {
      return "--merge-trees writes a tree file and nothing else";
    }
    if (AsksForABuild(s)) return "--merge-trees takes the plies and filters of its tree files";
    if (s.gamesFiles.empty()) return "--merge-trees needs the tree files to merge";
    return "";
  }
  if (s.treeFile.empty()) return "";
  if (!s.saveTree.empty()) return "--save-tree writes the tree of a build, not of an opened tree";
  if (AsksForABuild(s) || s.minimumGames > 0) return "--tree takes the plies, minimum games and filters of its tree";
  if (!s.gamesFiles.empty()) return "--tree takes the place of the games file";
  return "";
}

// Options that cannot go together; empty when they all can.
std::string CombinationError(const CommandLineSettings& s) {
  // The tree checks go first because their message fits better: "--tree a --save-tree b" is told
  // that an opened tree is not saved, not that --large is missing.
  if (std::string trees = TreeCombinationError(s); !trees.empty()) return trees;
  if (!s.saveTree.empty() && !s.large) return "--save-tree needs --large";
  if (s.filter.colour != PlayerColour::Either && s.filter.player.empty()) return "--color needs --player";
  if (s.explorer && (ExportsTree(s) || s.runOption == 3)) {
    return "--explorer is a view of the browser, which an export or option l does not open";
  }
  // SIZE_MAX stands for no range; a parsed TO has at most 18 digits and cannot reach it on a
  // 64-bit system.
  if (s.rangeEnd != SIZE_MAX && !s.large) return "--byte-range needs --large";
  if (s.rangeLine > 0 && s.rangeEnd == SIZE_MAX) return "--first-line needs --byte-range";
  if (s.cutParts > 0 && s.gamesFiles.size() != 1) return "--cut-points needs the games file on the command line";
  // The checks below concern only runs that write an export.
  if (!ExportsTree(s)) return "";
  if (s.runOption == 3) return "option l lists looping games and makes no tree to export";
  if (s.exportPgn == kStandardOutputName && s.exportTsv == kStandardOutputName) {
    return "--export-pgn and --export-tsv cannot both write to standard output";
  }
  if (SameName(s.exportPgn, s.exportTsv)) return "--export-pgn and --export-tsv need two different files";
  if (s.saveTree == kStandardOutputName || s.mergedTree == kStandardOutputName) {
    return "a tree file is mapped when it is opened: it cannot be written to standard output";
  }
  // Each export is compared with the tree file; SameName answers false for one that was not asked
  // for.
  for (const std::string* other : {&s.exportPgn, &s.exportTsv}) {
    if (!s.saveTree.empty() && SameName(s.saveTree, *other)) return "--save-tree and an export need two different files";
  }
  // A merge passes here because its own check has already asked for input files.
  if (s.gamesFiles.empty() && s.treeFile.empty()) return "an export needs the games file on the command line";
  return "";
}

}  // namespace

std::span<const CommandLineOption> CommandLineOptions() { return kOptions; }

// One object for the whole run, made at the first call; whoever changes it through the reference
// changes it for every later reader.
CommandLineSettings& CommandLine() {
  static CommandLineSettings settings;
  return settings;
}

// Stops at the first word it cannot take, with error set and the settings of the earlier words
// left in place. Setters overwrite, so the last of a repeated option counts, while file names add
// up.
bool ParseCommandLine(const std::vector<std::string>& words, CommandLineSettings& settings, std::string& error,
                      std::span<const CommandLineOption> options) {
  bool optionsEnded = false;  // after "--" every word is a file name
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // An empty word counts as a file name. A lone "-" goes on to the lookup, where the program's
    // own table has no such name.
    if (optionsEnded || word.empty() || word[0] != '-') {
      settings.gamesFiles.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // "--name=value" holds its value; "--name value" has it in the next word.
    const std::size_t equals = word.starts_with("--") ? word.find('=') : std::string::npos;
    // Without an equals sign, equals is npos and substr gives the whole word. "--plies=30" is
    // split into "--plies" and "30"; words with a single dash are not split.
    const std::string name = word.substr(0, equals);
    const CommandLineOption* option = FindOption(options, name);
    if (!option) {
      error = "quarnel: unknown option " + name + SeeHelp();
      return false;
    }
    // Refuses "--large=yes" instead of dropping the value unseen.
    if (!option->valueName && equals != std::string::npos) {
      error = "quarnel: option " + name + " takes no value" + SeeHelp();
      return false;
    }
    std::string value;
    if (equals != std::string::npos) {
      // Only the first equals sign splits, so the value may contain others. "--player=" passes an
      // empty value on to the setter, which refuses it.
      value = word.substr(equals + 1);
    } else if (option->valueName) {
      if (i + 1 == words.size()) {
        error = "quarnel: option " + name + " needs a value" + SeeHelp();
        return false;
      }
      // The next word is taken whatever it begins with, which lets "--export-pgn -" name standard
      // output. Moving i on keeps the loop from reading the value as a word of its own.
      value = words[++i];
    }
    if (!option->apply(settings, value)) {
      error = "quarnel: bad value for " + name + ": " + value + SeeHelp();
      return false;
    }
  }
  if (std::string combination = CombinationError(settings); !combination.empty()) {
    error = "quarnel: " + combination + SeeHelp();
    return false;
  }
  return true;
}

// One answer is enough, and the others may still be 0. An export counts as an answer too.
bool AnswersRunEntry(const CommandLineSettings& s) {
  return s.plies > 0 || s.minimumGames > 0 || s.runOption > 0 || ExportsTree(s);
}

bool ExportsTree(const CommandLineSettings& s) {
  return !s.exportPgn.empty() || !s.exportTsv.empty() || !s.saveTree.empty() || !s.mergedTree.empty();
}

// The tree files are not asked about, since CombinationError refuses standard output for them.
bool ExportsToStandardOutput(const CommandLineSettings& s) {
  return s.exportPgn == kStandardOutputName || s.exportTsv == kStandardOutputName;
}

std::string OptionsHelp(std::span<const CommandLineOption> options) {
  std::string help;
  for (const CommandLineOption& option : options) {
    // Both beginnings are six characters wide, so the long names stand in one column with or
    // without a short name.
    std::string names = option.shortName ? std::string("  ") + option.shortName + ", " : "      ";
    names += option.name;
    if (option.valueName) names += std::string(" ") + option.valueName;
    // At least two blanks follow the names: "--byte-range FROM-TO" ends at column 26 and just fits
    // the 28, while longer names would push their first help line to the right.
    names.resize(std::max(kHelpColumn, names.size() + 2), ' ');
    // The text is wrapped at blanks, each line after the first under the first.
    std::string line = names;
    bool lineHasWord = false;
    for (std::string_view text = option.help; !text.empty();) {
      // With no blank left find_first_of gives npos, which min turns into the length of the rest:
      // the last word.
      const std::size_t end = std::min(text.find_first_of(" \n"), text.size());
      const std::string_view word = text.substr(0, end);
      // Takes the blank along with the word; min keeps the last word from removing more than there
      // is, which remove_prefix does not allow.
      text.remove_prefix(std::min(end + 1, text.size()));
      if (word.empty()) continue;
      // The 1 is the blank before the word: 70 characters and a word of 8 make 79 and fit, a word
      // of 9 wraps. The first word of a line is set down whatever its length, so an overlong word
      // cannot produce empty lines.
      if (lineHasWord && line.size() + 1 + word.size() > kHelpWidth) {
        help += line + "\n";
        line.assign(kHelpColumn, ' ');
        lineHasWord = false;
      }
      if (lineHasWord) line += ' ';
      line += word;
      lineHasWord = true;
    }
    // Writes the line still being filled, so an option with an empty help text shows its names all
    // the same.
    help += line + "\n";
  }
  return help;
}
