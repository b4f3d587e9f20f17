#include <cstdio>
#include <string>
#include <vector>

#include "run/run_driver.h"
#include "support/command_line.h"

namespace {

constexpr const char* kUsage =
    "Usage: quarnel [OPTION]... [GAMES-FILE]\n"
    "\n"
    "Quarnel reads a file of chess games in algebraic notation, builds the\n"
    "opening tree of the collection and lets you walk it move by move.\n"
    "\n"
    "Without GAMES-FILE it asks for a file name (Enter takes Trial.txt), then for\n"
    "the plies and minimum games of the run (Enter takes 24,5), optionally\n"
    "followed by r (remove annotations) or l (list looping games).\n"
    "Type H at the plies prompt for help and Q at any prompt to quit.\n"
    "\n"
    "Options:\n";

constexpr const char* kExitCodes =
    "\n"
    "Exit codes: 0 after a normal end, a quit or a report;\n"
    "            231 (999) after an error window was shown.\n";

constexpr int kExitCommandLineError = 2;

}  // namespace

int main(int argc, char** argv) {
  CommandLineSettings& settings = CommandLine();
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), settings, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kExitCommandLineError;
  }
  if (settings.help) {
    std::fputs(kUsage, stdout);
    std::fputs(OptionsHelp().c_str(), stdout);
    std::fputs(kExitCodes, stdout);
    return 0;
  }
  if (settings.version) {
    std::puts("Quarnel 3.3");
    return 0;
  }
  RunQuarnel();
}
