/*
 * Turns the command line into one of three courses: print help or version, list cut points, or
 * start the full run. Settings are parsed once into a shared object before anything else uses
 * them, and the early courses return their own exit status.
 */
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "games/game_store.h"
#include "run/console_window.h"
#include "run/exit_codes.h"
#include "run/run_driver.h"
#include "run/command_line.h"
#include "support/file_services.h"

namespace {

// Ends with the options heading because main prints OptionsHelp() directly after it, then
// kExitCodes.
constexpr const char* kUsage =
    "Usage: quarnel [OPTION]... [GAMES-FILE]\n"
    "       quarnel [OPTION]... --tree TREE-FILE\n"
    "       quarnel [--min-games N] --merge-trees OUT TREE-FILE...\n"
    "\n"
    "Quarnel reads a file of chess games in algebraic notation, builds the\n"
    "opening tree of the collection and lets you walk it move by move.\n"
    "\n"
    "Without GAMES-FILE it asks for a file name (Enter takes Trial.txt), then for\n"
    "the plies and minimum games of the run (Enter takes 24,5), optionally\n"
    "followed by r (remove annotations) or l (list looping games).\n"
    "Type H at the plies prompt for help and Q at any prompt to quit.\n"
    "\n"
    "Options (a value follows its option as the next word or after =, --plies=10):\n";

// The last entry pairs two numbers because a process status keeps only the low eight bits: 999 - 3
// * 256 = 231.
constexpr const char* kExitCodes =
    "\n"
    "Exit codes: 0 after a normal end, a quit or closed input;\n"
    "            1 when the games file or a tree file cannot be loaded, or changed\n"
    "              while read;\n"
    "            2 after an unknown option or a bad option value, or for tree\n"
    "              files of different plies to merge;\n"
    "            3 when processing is incomplete (a bad move, a full table);\n"
    "            4 after a terminating error;\n"
    "            5 when an export file cannot be written;\n"
    "            6 when memory asked for was refused;\n"
    "            7 when standard output could not be written (full, closed);\n"
    "            231 (999) after an error window was shown.\n";

// --cut-points: "OFFSET LINE" a cut, for a tool that hands the parts of one
// file to several runs.
int PrintCutPoints(const CommandLineSettings& settings) {
  std::vector<CutPoint> cuts;
  std::string message;
  // Needs at least one name in gamesFiles, and uses only the first. On failure the message goes to
  // standard error, so a tool reading standard output gets no cuts.
  if (!FindCutPoints(AbsoluteName(settings.gamesFiles.front()), settings.cutParts, cuts, message)) {
    std::fprintf(stderr, "quarnel: %s\n", VisibleText(message).c_str());
    return kExitGamesFileNotLoaded;
  }
  for (const CutPoint& cut : cuts) WriteText(std::to_string(cut.offset) + " " + std::to_string(cut.line) + "\n");
  return OutputWritten() ? kExitNormal : kExitOutputNotWritten;
}

}  // namespace

int main(int argc, char** argv) {
  GuardStandardStreams();
  // Bound by reference, so parsing fills the object CommandLine() hands out, not a copy.
  CommandLineSettings& settings = CommandLine();
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), settings, error)) {
    std::fprintf(stderr, "%s\n", VisibleText(error).c_str());
    return kExitCommandLineError;
  }
  if (settings.help || settings.version) {
    // Help wins when both options are given.
    if (settings.help) {
      WriteText(kUsage);
      WriteText(OptionsHelp());
      WriteText(kExitCodes);
    } else {
      WriteText("Quarnel 3.3\n");
    }
    return OutputWritten() ? kExitNormal : kExitOutputNotWritten;
  }
  // Standard output carries the export alone.
  if (ExportsToStandardOutput(settings)) SetConsoleStreams(nullptr, &std::clog);
  // One handler serves both the cut listing and the run; exceptions other than a refused
  // allocation pass through it.
  try {
    if (settings.cutParts > 0) return PrintCutPoints(settings);
    RunQuarnel();
  } catch (const std::bad_alloc&) {
    EndOutOfMemory();
  }
}
