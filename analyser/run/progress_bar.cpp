/*
 * Draws a phase of the run as one terminal line that overwrites itself. Start resets the counters
 * and opens the phase, Advance adds to them from the worker threads and redraws when a draw is
 * due, and Finish closes the phase and wipes the line. ProgressLine builds the text from plain
 * figures and touches no shared state. The mutex drawing_ serialises the drawing and the changes
 * of phase; the counters are atomics outside it, so counting does not wait for the terminal.
 */
#include "run/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "run/console_window.h"
#include "support/file_services.h"
#include "support/table_limits.h"

namespace {

constexpr int64_t kFirstDrawNs = 250'000'000;  // a phase this short shows nothing
constexpr int64_t kRedrawNs = 200'000'000;
constexpr int kLabelWidth = 10;
constexpr int kNarrowestBar = 10;

// Falls back to 80 columns when the query fails or reports 0; a reported 500 counts as 300.
int TerminalWidth(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return std::clamp<int>(size.ws_col, 40, 300);
  return 80;
}

}  // namespace

std::string RateText(double perSecond) {
  char text[16];
  // The negated test also catches NaN, which then prints as 0. The limit is 9999.5 because that
  // would round to five digits: it goes on as 10.0k.
  if (!(perSecond >= 0) || perSecond < 9999.5) {
    std::snprintf(text, sizeof text, "%.0f", perSecond >= 0 ? perSecond : 0.0);
  } else {
    const char* suffixes = "kMGT";
    double value = perSecond / 1000;
    int index = 0;
    // Stops short of 1000 because of rounding: 999600 gives 999.6, which would print as 1000k, so
    // it becomes 1.00M.
    while (value >= 999.5 && index < 3) {
      value /= 1000;
      ++index;
    }
    // Three significant digits: 12.3k, 123k, 1.23M.
    const int decimals = value < 9.995 ? 2 : value < 99.95 ? 1 : 0;
    std::snprintf(text, sizeof text, "%.*f%c", decimals, value, suffixes[index]);
  }
  return text;
}

std::string DurationText(double seconds) {
  // NaN, the -1 that ProgressLine passes before anything is done, and more than 100 hours all
  // count as unknown.
  if (!(seconds >= 0) || seconds > 360000) return "--:--";
  const auto whole = static_cast<long>(std::ceil(seconds));
  char text[24];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  }
  return text;
}

std::string ProgressLine(std::string_view label, ProgressUnit unit, const ProgressFigures& figures,
                         int width) {
  // Keeps share at 1 or below; otherwise barWidth - filled could go negative and become a huge
  // string length.
  const uint64_t done = std::min(figures.done, figures.total);
  const double share = figures.total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(figures.total);
  const uint64_t counted = unit == ProgressUnit::Bytes ? figures.games : done;
  const double rate = figures.seconds > 0 ? static_cast<double>(counted) / figures.seconds : 0;
  // Assumes the average speed so far: 30 s at a share of 0.25 leaves 30 * 0.75 / 0.25 = 90 s.
  const double left = done == 0 ? -1 : figures.seconds * (1 - share) / share;

  char head[64];
  std::snprintf(head, sizeof head, "%-*.*s %3d%%", kLabelWidth, kLabelWidth, std::string(label).c_str(),
                static_cast<int>(share * 100));
  const std::string tail = "  " + RateText(rate) + (unit == ProgressUnit::Positions ? " positions/s" : " games/s") +
                           "  " + DurationText(left) + " left";
  // One column is kept free: a line as wide as the terminal wraps on some.
  const int barWidth = width - 1 - static_cast<int>(std::string_view(head).size() + tail.size()) - 3;
  std::string line = head;
  // At width 80, a head of 15 and a tail of 26 characters leave 80 - 1 - 15 - 26 - 3 = 35 cells,
  // the 3 being the space and the brackets.
  if (barWidth >= kNarrowestBar) {
    const int filled = static_cast<int>(share * barWidth);
    line += " [" + std::string(filled, '#') + std::string(barWidth - filled, '.') + "]";
  }
  line += tail;
  // A wrapped line could not be overwritten, as "\r" only returns to the start of its last row.
  if (static_cast<int>(line.size()) > width - 1) line.resize(std::max(0, width - 1));
  return line;
}

ProgressBar::ProgressBar(int fd) : fd_(fd), terminal_(isatty(fd) == 1) {}

void ProgressBar::Start(std::string_view label, uint64_t total, ProgressUnit unit) {
  if (!terminal_) return;
  // Finish locks drawing_ itself, so it has to run before the lock below.
  Finish();
  std::lock_guard lock(drawing_);
  label_ = label;
  unit_ = unit;
  total_ = total;
  done_.store(0, std::memory_order_relaxed);
  games_.store(0, std::memory_order_relaxed);
  nextDrawNs_.store(kFirstDrawNs, std::memory_order_relaxed);
  start_ = Clock::now();
  // Stored last, with release: an Advance that sees true also sees the reset counters and start_.
  active_.store(true, std::memory_order_release);
}

void ProgressBar::Advance(uint64_t units, uint64_t games) {
  if (!terminal_ || !active_.load(std::memory_order_acquire)) return;
  done_.fetch_add(units, std::memory_order_relaxed);
  if (games != 0) games_.fetch_add(games, std::memory_order_relaxed);
  MaybeDraw();
}

void ProgressBar::MaybeDraw() {
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
  int64_t due = nextDrawNs_.load(std::memory_order_relaxed);
  if (now < due) return;
  // One thread wins the turn; the others go back to work at once.
  if (!nextDrawNs_.compare_exchange_strong(due, now + kRedrawNs, std::memory_order_relaxed)) return;
  // A busy lock drops this turn rather than hold up a worker. active_ is read again because Finish
  // may have ended the phase since Advance looked.
  std::unique_lock lock(drawing_, std::try_to_lock);
  if (!lock.owns_lock() || !active_.load(std::memory_order_relaxed)) return;
  Draw();
}

// The caller holds drawing_. The closing "\033[K" erases what a longer earlier line left on the
// right.
void ProgressBar::Draw() {
  const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  const ProgressFigures figures{done_.load(std::memory_order_relaxed), total_,
                                games_.load(std::memory_order_relaxed), seconds};
  WriteAll(fd_, "\r" + ProgressLine(label_, unit_, figures, TerminalWidth(fd_)) + "\033[K");
  shown_ = true;
}

void ProgressBar::Finish(std::string_view covered) {
  if (!terminal_) return;
  std::lock_guard lock(drawing_);
  active_.store(false, std::memory_order_release);
  // A phase too short to be drawn covered nothing, so nothing is written back.
  if (shown_) WriteAll(fd_, "\r\033[K" + std::string(covered));
  shown_ = false;
}

ProgressBar& Progress() {
  static ProgressBar bar(STDERR_FILENO);
  return bar;
}

void StartPhase(std::string_view label, uint64_t total, ProgressUnit unit) {
  // Without Start the bar stays inactive, so callers may go on calling Advance.
  if (!Limits().progressBar) return;
  FlushConsole();
  Progress().Start(label, total, unit);
}

void FinishPhase() {
  if (!Limits().progressBar) return;
  FlushConsole();
  Progress().Finish(CurrentLineText());
}
