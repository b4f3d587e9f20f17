#include <gtest/gtest.h>

#include <sstream>

#include "console_capture.h"
#include "support/error_reports.h"
#include "support/file_services.h"
#include "run/exit_codes.h"

namespace {

struct ReportCase {
  std::string message;
  int32_t code, reference;
  std::string text;
};

TEST(ErrorReports, ReportFormatting) {
  const ReportCase cases[] = {
      {"9---Logic Error (HalfMove)", 17, 5070, "Fatal Error: Logic Error (HalfMove) #0017 5070"},
      {"9---Not enough memory", 999, 5010, "Fatal Error: Not enough memory #0999 5010"},
      {"8---Disk", 1, 2, "Severe Error: Disk #0001 0002"},
      {"1---Careful", 3, 4, "Warning: Careful #0003 Ref: 0004"},
      {"9---Big", 12345, -5, "Fatal Error: Big #**** -005"},
      {"9---Wrap", 65536 + 7, 70000, "Fatal Error: Wrap #0007 4464"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatReport(c.message, c.code, c.reference), c.text);
}

TEST(ErrorReports, EnterAloneHaltsAsATerminatedRunAndKeepsTheWindow) {
  ConsoleCapture console("\n");
  int code = console.Run([] { Reporter().Report("9---Logic Error (HalfMove)", 17, 5070); });
  EXPECT_EQ(code, kExitTerminated);
  EXPECT_TRUE(console.KeptOpen());
  EXPECT_EQ(console.Output(),
            "\nTerminating Error: Fatal Error: Logic Error (HalfMove) #0017 5070\nPress Enter to Halt...");
  EXPECT_EQ(Reporter().prefix, "9---");
  EXPECT_EQ(Reporter().text, "Logic Error (HalfMove)");
  EXPECT_EQ(Reporter().code, 17);
  EXPECT_EQ(Reporter().reference, 5070);
}

TEST(ErrorReports, TypedAnswerShowsTheErrorWindowThenExits999) {
  ConsoleCapture console("x\n\n");
  EXPECT_EQ(console.Run([] { Terminate("LOGIC 4433"); }), 999);
  EXPECT_NE(console.Output().find("FATALD"), std::string::npos);
  EXPECT_NE(console.Output().find("| LOGIC 4433"), std::string::npos);
}

TEST(ErrorReports, TheErrorWindowIsClosedOnEverySide) {
  // A short text and one that takes several rows of the frame.
  for (std::size_t length : {10u, 66u, 67u, 200u}) {
    std::string text(length, 'e');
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
      inside += row.substr(3, row.size() - 5);
    }
    EXPECT_EQ(row, " +" + std::string(width - 3, '-') + "+");
    EXPECT_EQ(inside.substr(0, inside.find_last_not_of(' ') + 1), text) << length;
  }
}

TEST(ErrorReports, CheckIo) {
  ConsoleCapture console("\n");
  SetIoResult(0);
  EXPECT_EQ(console.Run([] { CheckIo(204); }), -1);
  EXPECT_EQ(console.Output(), "");
  SetIoResult(5);
  EXPECT_EQ(console.Run([] { CheckIo(612); }), 999);
  EXPECT_NE(console.Output().find("An I/O error has occurred at 612. The result code is 5"), std::string::npos);
  EXPECT_EQ(TakeIoResult(), 0);  // taking the result cleared it
}

TEST(BlockTable, FortyBlocksThenTenBeeps) {
  ConsoleCapture console;
  void* blocks[41];
  for (int i = 0; i < 40; ++i) {
    blocks[i] = AllocBlock(100);
    ASSERT_NE(blocks[i], nullptr);
  }
  blocks[40] = AllocBlock(100);
  EXPECT_EQ(blocks[40], nullptr);
  EXPECT_EQ(console.Output(), std::string(10, '\a'));

  void* stranger = &console;
  FreeBlock(stranger);
  EXPECT_EQ(stranger, &console);  // unknown address: unchanged, ten more beeps
  EXPECT_EQ(console.Output(), std::string(20, '\a'));

  FreeBlock(blocks[7]);
  EXPECT_EQ(blocks[7], nullptr);
  blocks[7] = AllocBlock(10);  // the freed entry is used again
  EXPECT_NE(blocks[7], nullptr);
  for (int i = 0; i < 40; ++i) FreeBlock(blocks[i]);
  EXPECT_EQ(console.Output(), std::string(20, '\a'));
}

}  // namespace
