/*
 * Turns the words of the command line into settings by looking each option up in a table whose
 * rows carry the function that applies them. The same kind of table yields the help text, so
 * parsing and help stay in step. Parsing stops at the first bad word, and settings then keep what
 * earlier words put there.
 */
#include "support/command_line.h"

#include <algorithm>
#include <string_view>

namespace {

// Adding an option is adding a row: its names, its value, its help line and
// the field it fills.
constexpr CommandLineOption kOptions[] = {
    {"--help", "-h", nullptr, "show this help and end",
     [](CommandLineSettings& s, const std::string&) {
       s.help = true;
       return true;
     }},
    {"--version", nullptr, nullptr, "show the version and end",
     [](CommandLineSettings& s, const std::string&) {
       s.version = true;
       return true;
     }},
};

constexpr std::size_t kHelpColumn = 28;

const CommandLineOption* FindOption(std::span<const CommandLineOption> options, std::string_view word) {
  for (const CommandLineOption& option : options) {
    // shortName may be null, as for --version, and must be tested before the comparison.
    if (word == option.name || (option.shortName && word == option.shortName)) return &option;
  }
  return nullptr;
}

std::string SeeHelp() { return " (see quarnel --help)"; }

}  // namespace

std::span<const CommandLineOption> CommandLineOptions() { return kOptions; }

CommandLineSettings& CommandLine() {
  static CommandLineSettings settings;
  return settings;
}

bool ParseCommandLine(const std::vector<std::string>& words, CommandLineSettings& settings, std::string& error,
                      std::span<const CommandLineOption> options) {
  bool optionsEnded = false;  // after "--" every word is a file name
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // The test for an empty word comes before word[0] is looked at. An empty word is kept as a
    // file name.
    if (optionsEnded || word.empty() || word[0] != '-') {
      settings.gamesFiles.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    const CommandLineOption* option = FindOption(options, word);
    if (!option) {
      error = "quarnel: unknown option " + word + SeeHelp();
      return false;
    }
    std::string value;
    if (option->valueName) {
      if (i + 1 == words.size()) {
        error = "quarnel: option " + word + " needs a value" + SeeHelp();
        return false;
      }
      // The next word is the value whatever it looks like, even one that begins with a dash; ++i
      // keeps the loop from reading it again as an option.
      value = words[++i];
    }
    if (!option->apply(settings, value)) {
      error = "quarnel: bad value for " + word + ": " + value + SeeHelp();
      return false;
    }
  }
  return true;
}

std::string OptionsHelp(std::span<const CommandLineOption> options) {
  std::string help;
  for (const CommandLineOption& option : options) {
    // Both forms are six characters wide, so long names line up with or without a short one.
    std::string names = option.shortName ? std::string("  ") + option.shortName + ", " : "      ";
    names += option.name;
    if (option.valueName) names += std::string(" ") + option.valueName;
    // "  -h, --help" has 12 characters and is padded to 28; names of 27 or more still get two
    // blanks before the help.
    names.resize(std::max(kHelpColumn, names.size() + 2), ' ');
    help += names + option.help + "\n";
  }
  return help;
}
