#pragma once
// A one-line progress bar on standard error for the long phases of a run
// (loading, replay, analysis): share done, rate, time left. It draws only
// when standard error is a terminal, so scripted runs and pipes see nothing,
// and never touches standard output. Advance may be called from several
// threads at once and from a hot loop: most calls are one atomic addition.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "support/report_sink.h"

// The figures of one drawing; seconds since the phase started.
struct ProgressFigures {
  uint64_t done;
  uint64_t total;
  uint64_t games;  // games so far, used for the rate of a Bytes phase
  double seconds;
};

// "12", "9876", "12.3k", "4.56M": a rate kept to at most five characters.
std::string RateText(double perSecond);
// "0:07", "12:34", "1:02:03": whole seconds, rounded up; "--:--" when unknown.
std::string DurationText(double seconds);
// The whole line, at most width characters, e.g.
// "Replay     42% [#########...........]  81.2k games/s  0:07 left".
std::string ProgressLine(std::string_view label, ProgressUnit unit, const ProgressFigures& figures,
                         int width);

class ProgressBar {
public:
  // Draws on fd when fd is a terminal; otherwise every call does nothing.
  explicit ProgressBar(int fd);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Begins a phase; a phase still shown is finished first.
  void Start(std::string_view label, uint64_t total, ProgressUnit unit);
  // Adds units done (and games, for a Bytes phase); redraws at most five
  // times a second.
  void Advance(uint64_t units, uint64_t games = 0);
  // Ends the phase and clears its line, so the dialogue reads as without it;
  // covered, the text standard output had left on that line, is written
  // back in its place.
  void Finish(std::string_view covered = {});

  bool Drawing() const { return terminal_; }

private:
  using Clock = std::chrono::steady_clock;
  void MaybeDraw();
  void Draw();

  const int fd_;
  const bool terminal_;
  std::string label_;
  ProgressUnit unit_ = ProgressUnit::Games;
  uint64_t total_ = 0;
  Clock::time_point start_{};
  std::atomic<uint64_t> done_{0};
  std::atomic<uint64_t> games_{0};
  std::atomic<int64_t> nextDrawNs_{0};  // since start_
  std::atomic<bool> active_{false};
  std::mutex drawing_;
  bool shown_ = false;  // a line is on screen; guarded by drawing_
};

// The bar of the run, on standard error.
ProgressBar& Progress();

// A long phase of the run under the bar, where the run's limits ask for
// one: what the console wrote is shown first, and at the end the bar gives
// the line back to it.
void StartPhase(std::string_view label, uint64_t total, ProgressUnit unit);
void FinishPhase();
