#include <cstdio>
#include <string>
#include <vector>

#include "run/run_driver.h"
#include "support/file_services.h"

namespace {

constexpr const char* kUsage =
    "Usage: quarnel [GAMES-FILE]\n"
    "\n"
    "Quarnel reads a file of chess games in algebraic notation, builds the\n"
    "opening tree of the collection and lets you walk it move by move.\n"
    "\n"
    "Without GAMES-FILE it asks for a file name (Enter takes Trial.txt), then for\n"
    "the plies and minimum games of the run (Enter takes 24,5), optionally\n"
    "followed by r (remove annotations) or l (list looping games).\n"
    "Type H at the plies prompt for help and Q at any prompt to quit.\n"
    "\n"
    "Exit codes: 0 after a normal end, a quit or a report;\n"
    "            231 (999) after an error window was shown.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> parameters(argv + 1, argv + argc);
  if (parameters.size() == 1 && parameters[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (parameters.size() == 1 && parameters[0] == "--version") {
    std::puts("Quarnel 3.3");
    return 0;
  }
  SetCommandLine(std::move(parameters));
  RunQuarnel();
}
