/*
 * Runs the program's fatal exits against scripted console input and checks the exit code, the text
 * shown and whether the window stays open. Reports and Terminate ask at a halt prompt first, and
 * only a typed answer there leads on to the framed error window; a failed file step goes to the
 * frame directly.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "console_capture.h"
#include "run/error_window.h"
#include "run/exit_codes.h"
#include "support/error_reports.h"

namespace {

TEST(ErrorWindow, EnterAloneHaltsAsATerminatedRunAndKeepsTheWindow) {
  ConsoleCapture console("\n");
  // The leading "9---" is not printed: the text reads "Fatal Error:" instead, and 17 is filled up
  // to four digits.
  int code = console.Run([] { Reporter().Report("9---Logic Error (HalfMove)", 17, 5070); });
  EXPECT_EQ(code, kExitTerminated);
  EXPECT_TRUE(console.KeptOpen());
  EXPECT_EQ(console.Output(),
            "\nTerminating Error: Fatal Error: Logic Error (HalfMove) #0017 5070\nPress Enter to Halt...");
}

TEST(ErrorWindow, TypedAnswerShowsTheErrorWindowThenExits999) {
  // The "x" answers the halt prompt, and the empty line answers the error window that follows.
  ConsoleCapture console("x\n\n");
  EXPECT_EQ(console.Run([] { Terminate("LOGIC 4433"); }), 999);
  EXPECT_NE(console.Output().find("FATALD"), std::string::npos);
  EXPECT_NE(console.Output().find("| LOGIC 4433"), std::string::npos);
}

TEST(ErrorWindow, TheErrorWindowIsClosedOnEverySide) {
  // A short text and one that takes several rows of the frame.
  for (std::size_t length : {10u, 66u, 67u, 200u}) {
    std::string text(length, 'e');
    // A distinct last letter shows up a lost or misplaced end of the text, which a run of equal
    // letters would hide.
    text.back() = 'z';
    ConsoleCapture console("\n");
    console.Run([&] { ShowErrorWindow(text); });
    std::istringstream rows(console.Output());
    std::string row, inside;
    std::getline(rows, row);  // the line ended before the window
    std::getline(rows, row);
    const std::size_t width = row.size();
    EXPECT_EQ(row.rfind(" +", 0), 0u);
    EXPECT_EQ(row.back(), '+');
    while (std::getline(rows, row) && row[1] == '|') {
      EXPECT_EQ(row.size(), width) << row;
      EXPECT_EQ(row.substr(0, 3), " | ");
      EXPECT_EQ(row.substr(row.size() - 2), " |");
      // Drops the three characters of the left edge and the two of the right, so the rows join
      // into the text plus its padding.
      inside += row.substr(3, row.size() - 5);
    }
    EXPECT_EQ(row, " +" + std::string(width - 3, '-') + "+");
    EXPECT_EQ(inside.substr(0, inside.find_last_not_of(' ') + 1), text) << length;
  }
}

TEST(ErrorWindow, AFailedFileStepShowsTheWindowThenExits999) {
  ConsoleCapture console("\n");
  SetIoResult(5);
  EXPECT_EQ(console.Run([] { CheckIo(612); }), 999);
  EXPECT_TRUE(console.KeptOpen());
  EXPECT_NE(console.Output().find("| An I/O error has occurred at 612. The result code is 5"), std::string::npos);
}

}  // namespace
