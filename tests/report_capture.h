#pragma once
// A recorder of what the lower floors report, for one test: the text as the
// console would show it (a beep as character 7, a pause as its prompt).
// Every pause is answered, or, given a script of lines, one a line: a pause
// past the script's end ends the run, as closed input does. A failure is
// kept apart and ends the run.
#include <functional>
#include <sstream>
#include <string>

#include "support/report_sink.h"

struct ReportEnded {};

class ReportCapture final : public ReportSink {
public:
  ReportCapture() { SetReportSink(this); }
  explicit ReportCapture(const std::string& answers) : scripted_(true), answers_(answers) { SetReportSink(this); }
  ~ReportCapture() override { SetReportSink(nullptr); }
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

  std::string Output() const { return out_; }
  // Why the run failed; empty while it has not.
  const std::string& Failure() const { return failure_; }
  // Runs f; false when it ended the run (a failure, a pause without answer).
  bool Run(const std::function<void()>& f) {
    try {
      f();
    } catch (const ReportEnded&) {
      return false;
    }
    return true;
  }

  void Text(std::string_view text) override { out_ += text; }
  void Alert() override { out_ += '\a'; }
  void Pause(std::string_view prompt) override {
    out_ += prompt;
    std::string line;
    if (scripted_ && !std::getline(answers_, line)) throw ReportEnded{};
  }
  void StartPhase(std::string_view, uint64_t, ProgressUnit) override {}
  void Advance(uint64_t, uint64_t) override {}
  void FinishPhase() override {}
  [[noreturn]] void TerminatingError(std::string_view text) override {
    failure_ = text;
    throw ReportEnded{};
  }
  [[noreturn]] void ErrorWindow(std::string_view text) override {
    failure_ = text;
    throw ReportEnded{};
  }

private:
  bool scripted_ = false;
  std::istringstream answers_;
  std::string out_;
  std::string failure_;
};
