#include "run/error_window.h"

#include "run/console_window.h"
#include "run/exit_codes.h"
#include "support/text_utils.h"

namespace {

constexpr std::size_t kErrorWindowWidth = 66;  // the text's room inside the frame

}  // namespace

void HaltOnTerminatingError(const std::string& text) {
  MarkRunFailed(kExitTerminated);
  EndLine();
  WriteText("Terminating Error: " + text);
  EndLine();
  WriteText("Press Enter to Halt...");
  FlushConsole();
  std::string answer = ReadLine(5);
  if (answer.empty()) EndProgram(kExitTerminated, true);
  ShowErrorWindow(text);
  EndProgram(kExitErrorWindow, true);
}

void ShowErrorWindow(const std::string& text) {
  // The error window is a framed block in the console; Enter closes it.
  EndLine();
  WriteText(" +------------------------------ FATALD ------------------------------+");
  EndLine();
  // The frame is closed on the right too: a long text takes several rows.
  std::string shown = text;
  CutTo(shown, kShortStringMax);
  std::size_t at = 0;
  do {
    std::string row = shown.substr(at, kErrorWindowWidth);
    row.resize(kErrorWindowWidth, ' ');
    WriteText(" | " + row + " |");
    EndLine();
    at += kErrorWindowWidth;
  } while (at < shown.size());
  WriteText(" +--------------------------------------------------------------------+");
  EndLine();
  WriteText(" Press Enter to close this window... ");
  std::string ignored;
  TryReadLine(ignored, 255);  // end of input closes the window too
}
