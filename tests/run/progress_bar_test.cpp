/*
 * Checks the progress display in two layers. RateText, DurationText and ProgressLine are called
 * with fixed figures and compared with exact text, while ProgressBar is run through a whole phase
 * on a real descriptor, first a pipe and then a pseudo-terminal. DrawOnePhase drives both
 * descriptor tests and returns the bytes that came out at the other end.
 */
#include "run/progress_bar.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Rounding comes before the choice of unit: 9999.4 stays "9999" but 9999.6 becomes "10.0k", and
// 999999 becomes "1.00M", not "1000k". A negative rate shows as 0.
TEST(ProgressText, RateKeepsThreeFiguresWithinFiveCharacters) {
  const struct {
    double perSecond;
    const char* text;
  } cases[] = {
      {0, "0"},          {12.4, "12"},        {9876, "9876"},   {9999.4, "9999"}, {9999.6, "10.0k"},
      {12345, "12.3k"},  {123456, "123k"},    {999999, "1.00M"}, {1234567, "1.23M"}, {4.2e10, "42.0G"},
      {-3, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(RateText(c.perSecond), c.text) << c.perSecond;
}

// Rounding up carries into minutes and hours, so 3599.5 gives "1:00:00". Negative and very long
// times show as unknown.
TEST(ProgressText, DurationRoundsUpToWholeSeconds) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "0:00"}, {6.2, "0:07"}, {59.5, "1:00"}, {754, "12:34"}, {3599.5, "1:00:00"}, {3723, "1:02:03"},
      {-1, "--:--"}, {1e9, "--:--"},
  };
  for (const auto& c : cases) EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
}

TEST(ProgressText, LineShowsShareBarRateAndTimeLeft) {
  // 42 of 100 MB in 2 s with 81 200 games: 58 left at 21 a second.
  EXPECT_EQ(ProgressLine("Loading", ProgressUnit::Bytes, {42, 100, 81200, 2}, 60),
            "Loading     42% [######.........]  40.6k games/s  0:03 left");
  // When games are the unit, the rate comes from the first figure: 500 in 0.5 s is 1000 a second.
  // The 500 left need 0.5 s, rounded up to 0:01.
  EXPECT_EQ(ProgressLine("Replay", ProgressUnit::Games, {500, 1000, 0, 0.5}, 60),
            "Replay      50% [########........]  1000 games/s  0:01 left");
  // With nothing done and no time passed there is no speed to divide by, so the time left is
  // unknown.
  EXPECT_EQ(ProgressLine("Analysis", ProgressUnit::Positions, {0, 9, 0, 0}, 70),
            "Analysis     0% [........................]  0 positions/s  --:-- left");
}

TEST(ProgressText, LineStaysWithinTheWidthAndTheShareWithinAHundred) {
  // The line has to stop one column short of the width. The figures include more done than the
  // total, which must show as 100%, and a total of zero.
  for (int width : {20, 40, 50, 80, 132}) {
    for (const ProgressFigures& figures : {ProgressFigures{7, 3, 0, 1}, ProgressFigures{0, 0, 0, 0},
                                           ProgressFigures{1, 3, 123456789, 1e-3}}) {
      const std::string line = ProgressLine("A label longer than ten", ProgressUnit::Bytes, figures, width);
      EXPECT_LE(static_cast<int>(line.size()), width - 1) << line;
      EXPECT_EQ(line.find("101%"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(ProgressLine("Done", ProgressUnit::Games, {7, 3, 0, 1}, 80).substr(0, 15), "Done       100%");
  // Too narrow for a bar: the figures stay, the bar goes.
  EXPECT_EQ(ProgressLine("Replay", ProgressUnit::Games, {1, 2, 0, 1}, 45),
            "Replay      50%  1 games/s  0:01 left");
}

// Starts a phase, advances it past the first drawing time, finishes it on
// a line that held covered, and returns what reached the reading end.
std::string DrawOnePhase(int writeFd, int readFd, std::string_view covered = {}) {
  ProgressBar bar(writeFd);
  bar.Start("Replay", 1000, ProgressUnit::Games);
  for (int i = 0; i < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bar.Advance(100);
  }
  bar.Finish(covered);
  std::string seen;
  char buffer[4096];
  // Both callers open the reading end non-blocking. The writing end is still open here, so a
  // blocking read would wait forever once the output is drained; this loop ends on the failed read
  // instead.
  ssize_t got;
  while ((got = read(readFd, buffer, sizeof buffer)) > 0) seen.append(buffer, static_cast<std::size_t>(got));
  return seen;
}

TEST(ProgressBar, WritesNothingWhenNotATerminal) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
  ProgressBar probe(ends[1]);
  EXPECT_FALSE(probe.Drawing());
  EXPECT_EQ(DrawOnePhase(ends[1], ends[0]), "");
  close(ends[0]);
  close(ends[1]);
}

TEST(ProgressBar, DrawsOnATerminalAndClearsItsLine) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const std::string seen = DrawOnePhase(terminal, master);
  // Which share shows depends on the timing of a loaded machine, not its form.
  EXPECT_EQ(seen.substr(0, 12), "\rReplay     ") << seen;
  // Steps of 100 out of 1000 make each share a multiple of ten, so "0% [" matches whichever step
  // was drawn.
  EXPECT_NE(seen.find("0% [###"), std::string::npos) << seen;
  EXPECT_NE(seen.find(" left\033[K"), std::string::npos) << seen;
  EXPECT_EQ(seen.substr(seen.size() - 4), "\r\033[K") << seen;
  // The text the bar drew over comes back in its place.
  const std::string again = DrawOnePhase(terminal, master, " Beginning Analysis...");
  // The last 26 characters are the four that clear the line plus the 22 of the restored text.
  EXPECT_EQ(again.substr(again.size() - 26), "\r\033[K Beginning Analysis...") << again;
  close(terminal);
  close(master);
}

}  // namespace
