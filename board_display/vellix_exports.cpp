#include "vellix.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "board_view.h"
#include "board_window.h"
#include "console_viewer.h"

namespace {

// No display, or VELLIX_CONSOLE=1: the boards are shown on the console.
bool ConsoleForced() {
  const char* forced = std::getenv("VELLIX_CONSOLE");
  return forced && std::strcmp(forced, "1") == 0;
}

bool libraryStarted = false;

__attribute__((constructor)) void StartLibrary() { LIBMAIN(); }

}  // namespace

int16_t LIBMAIN() {
  libraryStarted = true;
  return 1;
}

int16_t WEP(int16_t) { return 1; }

int16_t PASSBOARDS(const void* block) {
  const uint8_t* bytes = static_cast<const uint8_t*>(block);
  // A block without a single board has nothing to show.
  if (!libraryStarted || !bytes || BlockLastIndex(bytes) < 0) return 0;
  if (ConsoleForced() || !ConnectDisplay()) return RunConsoleViewer(bytes, std::cin, std::cout);
  if (!RegisterBoardClass()) return 0;
  return RunBoardWindow(bytes);
}
