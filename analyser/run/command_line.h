#pragma once
// The command line: options in the usual form (-h, --help, --name value,
// --name=value) and the words that are not options, of which the games file
// is one.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "games/game_filters.h"

// Where the options put what they ask for.
struct CommandLineSettings {
  bool help = false;
  bool version = false;
  bool large = false;  // large mode: no fixed table, every core
  bool explorer = false;  // the browser lists each move's games, not its paths
  std::vector<std::string> gamesFiles;  // every word that is not an option
  GameFilter filter;                    // the player's name as given
  // Answers to the plies question; 0 where it is still to be asked.
  int16_t plies = 0;
  int16_t minimumGames = 0;
  int16_t runOption = 0;
  // --byte-range: large mode reads only these bytes of the games file.
  std::size_t rangeStart = 0;
  std::size_t rangeEnd = SIZE_MAX;
  int64_t rangeLine = 0;  // --first-line: the number of the line at its start; 0: counted
  int32_t cutParts = 0;  // --cut-points: where to cut the games file into so many parts; 0: a run
  std::string exportPgn;  // empty: not asked for; kStandardOutputName: to standard output
  std::string exportTsv;
  std::string saveTree;     // the analysed tree is written there
  std::string treeFile;     // an opened tree in place of the games file
  std::string mergedTree;   // the tree of the games of the tree files given
};

struct CommandLineOption {
  const char* name;       // "--help"
  const char* shortName;  // "-h", or nullptr
  const char* valueName;  // shown in the help ("FILE"); nullptr for an option without a value
  const char* help;
  // Stores the option (and its value) in the settings; false refuses the value.
  bool (*apply)(CommandLineSettings& settings, const std::string& value);
};

// The program's options, one row each.
std::span<const CommandLineOption> CommandLineOptions();
// Whether the command line answers the plies question.
bool AnswersRunEntry(const CommandLineSettings& settings);
// Whether the run writes an export (the tree file is one) and ends without
// the browser.
bool ExportsTree(const CommandLineSettings& settings);
// The export file name that stands for standard output.
constexpr const char* kStandardOutputName = "-";
// Whether an export goes to standard output, so that the run's own text
// goes to standard error.
bool ExportsToStandardOutput(const CommandLineSettings& settings);

// The settings of this run, as main parsed them.
CommandLineSettings& CommandLine();

// Fills settings from the words after the program's name. A word it cannot
// take (an unknown option, a missing or bad value) gives false and a
// one-line error that points to --help.
bool ParseCommandLine(const std::vector<std::string>& words, CommandLineSettings& settings, std::string& error,
                      std::span<const CommandLineOption> options = CommandLineOptions());

// The options for the usage text, each help text wrapped to lines of at
// most 79 columns.
std::string OptionsHelp(std::span<const CommandLineOption> options = CommandLineOptions());
