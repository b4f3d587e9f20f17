#pragma once
// The command line: options in the usual form (-h, --help, --name value)
// and the words that are not options, of which the games file is one.
#include <string>
#include <vector>

// Where the options put what they ask for.
struct CommandLineSettings {
  bool help = false;
  bool version = false;
  std::vector<std::string> gamesFiles;  // every word that is not an option
};

// The settings of this run, as main parsed them.
CommandLineSettings& CommandLine();

// Fills settings from the words after the program's name. A word it cannot
// take (an unknown option, a missing or bad value) gives false and a
// one-line error that points to --help.
bool ParseCommandLine(const std::vector<std::string>& words, CommandLineSettings& settings,
                      std::string& error);

// One line per option, for the usage text.
std::string OptionsHelp();
