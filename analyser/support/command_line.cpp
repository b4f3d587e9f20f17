#include "support/command_line.h"

#include <algorithm>
#include <string_view>

namespace {

struct CommandLineOption {
  const char* name;       // "--help"
  const char* shortName;  // "-h", or nullptr
  const char* valueName;  // shown in the help ("FILE"); nullptr for an option without a value
  const char* help;
  // Stores the option (and its value) in the settings; false refuses the value.
  bool (*apply)(CommandLineSettings& settings, const std::string& value);
};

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

const CommandLineOption* FindOption(std::string_view word) {
  for (const CommandLineOption& option : kOptions) {
    if (word == option.name || (option.shortName && word == option.shortName)) return &option;
  }
  return nullptr;
}

std::string SeeHelp() { return " (see quarnel --help)"; }

}  // namespace

CommandLineSettings& CommandLine() {
  static CommandLineSettings settings;
  return settings;
}

bool ParseCommandLine(const std::vector<std::string>& words, CommandLineSettings& settings,
                      std::string& error) {
  bool optionsEnded = false;  // after "--" every word is a file name
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (optionsEnded || word.empty() || word[0] != '-') {
      settings.gamesFiles.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    const CommandLineOption* option = FindOption(word);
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
      value = words[++i];
    }
    if (!option->apply(settings, value)) {
      error = "quarnel: bad value for " + word + ": " + value + SeeHelp();
      return false;
    }
  }
  return true;
}

std::string OptionsHelp() {
  std::string help;
  for (const CommandLineOption& option : kOptions) {
    std::string names = option.shortName ? std::string("  ") + option.shortName + ", " : "      ";
    names += option.name;
    if (option.valueName) names += std::string(" ") + option.valueName;
    names.resize(std::max(kHelpColumn, names.size() + 2), ' ');
    help += names + option.help + "\n";
  }
  return help;
}
