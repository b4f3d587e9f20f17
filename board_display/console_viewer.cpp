#include "console_viewer.h"

#include <cctype>
#include <istream>
#include <ostream>
#include <string>

#include "board_view.h"
#include "line_reading.h"

namespace {

// As long as the longest answer any prompt of the program keeps.
constexpr std::size_t kAnswerLimit = 255;
constexpr const char* kButtonLabels[kButtonCount] = {"<<", "<", "OK", ">", ">>"};

void WriteBoard(const BoardView& view, std::ostream& out) {
  out << "\n Board " << view.index + 1 << " of " << view.last + 1 << "\n";
  out << "   a b c d e f g h\n";
  for (int rank = 8; rank >= 1; --rank) {
    out << ' ' << rank;
    for (int file = 1; file <= 8; ++file) {
      const GridCell& cell = view.grid[8 * (rank - 1) + file - 1];
      char shown = '.';
      if (cell.piece != ' ') {
        shown = cell.colour == 'B' ? static_cast<char>(std::tolower(cell.piece)) : cell.piece;
      }
      out << ' ' << shown;
    }
    out << ' ' << rank << "\n";
  }
  out << "   a b c d e f g h\n";
}

// The buttons in a row, a disabled one shown as dashes of its width.
void WritePrompt(const BoardView& view, std::ostream& out) {
  for (int b = 0; b < kButtonCount; ++b) {
    std::string label = kButtonLabels[b];
    out << ' ' << (view.enabled[b] ? label : std::string(label.size(), '-'));
  }
  out << " > " << std::flush;
}

std::string Command(const std::string& line) {
  std::string command;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r') continue;
    // A typed byte above 127 is a negative char, which toupper must not get.
    command += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return command.empty() ? "OK" : command;
}

int ButtonOf(const std::string& command) {
  for (int b = 0; b < kButtonCount; ++b) {
    if (command == kButtonLabels[b]) return b;
  }
  return NoButton;
}

}  // namespace

int16_t RunConsoleViewer(const uint8_t* block, std::istream& in, std::ostream& out) {
  BoardView view;
  PaintList paint;  // the text board is rewritten whole; the transfers are not needed
  OpenView(view, block);
  WriteBoard(view, out);
  for (;;) {
    WritePrompt(view, out);
    std::string line;
    if (!ReadBoundedLine(in, line, kAnswerLimit)) break;  // the console was closed
    int button = ButtonOf(Command(line));
    if (button == NoButton || !view.enabled[button]) {
      out << '\a';
      continue;
    }
    if (button == CloseButton) break;
    if (button == PreviousButton || button == NextButton) {
      StepBoard(view, button == NextButton ? 1 : -1, paint);
    } else {
      JumpToEnd(view, button == LastButton, paint);
    }
    SetButtonStates(view);
    WriteBoard(view, out);
  }
  out << std::flush;
  return 1;
}
