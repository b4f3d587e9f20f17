/*
 * Covers how a failure is worded, recorded and brought to an end, and the fixed table behind
 * AllocBlock and FreeBlock. ReportCapture runs a piece of code, returns false when a failure ended
 * it, and keeps the failure text apart from the console output. The Reporter and the I/O result
 * are shared state that outlives the run, so the checks can read them afterwards.
 */
#include <gtest/gtest.h>

#include "report_capture.h"
#include "support/error_reports.h"
#include "support/file_services.h"

namespace {

struct ReportCase {
  std::string message;
  int32_t code, reference;
  std::string text;
};

TEST(ErrorReports, ReportFormatting) {
  // Code and reference are cut to 16 bits and padded to four places: 65543 becomes 0007 and 70000
  // becomes 4464. A code too wide for that, such as 12345, prints as ****, and -5 keeps its sign
  // inside the width as -005.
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

TEST(ErrorReports, AReportKeepsItsPartsAndEndsTheRunWithItsText) {
  ReportCapture reports;
  EXPECT_FALSE(reports.Run([] { Reporter().Report("9---Logic Error (HalfMove)", 17, 5070); }));
  EXPECT_EQ(reports.Failure(), "Fatal Error: Logic Error (HalfMove) #0017 5070");
  EXPECT_EQ(reports.Output(), "");
  EXPECT_EQ(Reporter().prefix, "9---");
  EXPECT_EQ(Reporter().text, "Logic Error (HalfMove)");
  EXPECT_EQ(Reporter().code, 17);
  EXPECT_EQ(Reporter().reference, 5070);
}

TEST(ErrorReports, CheckIo) {
  ReportCapture reports;
  SetIoResult(0);
  EXPECT_TRUE(reports.Run([] { CheckIo(204); }));
  EXPECT_EQ(reports.Failure(), "");
  SetIoResult(5);
  EXPECT_FALSE(reports.Run([] { CheckIo(612); }));
  EXPECT_EQ(reports.Failure(), "An I/O error has occurred at 612. The result code is 5");
  EXPECT_EQ(TakeIoResult(), 0);  // taking the result cleared it
}

TEST(ErrorReports, WithoutASinkAFailureThrows) {
  EXPECT_THROW(Terminate("LOGIC 4433"), std::runtime_error);
}

TEST(BlockTable, FortyBlocksThenTenBeeps) {
  ReportCapture console;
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
  // Releases all forty, the refilled entry 7 included; the count staying at 20 beeps shows that
  // each address was known.
  for (int i = 0; i < 40; ++i) FreeBlock(blocks[i]);
  EXPECT_EQ(console.Output(), std::string(20, '\a'));
}

}  // namespace
