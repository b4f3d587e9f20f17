#pragma once
// Runs code against a scripted console: input from a string, output
// captured (what the lower floors report too), and the end of the program
// turned into an exception that carries the exit code.
#include <functional>
#include <sstream>
#include <string>

#include "run/console_reports.h"
#include "run/console_window.h"

struct ProgramEnded {
  int exitCode;
  bool keepOpen;
};

class ConsoleCapture {
public:
  explicit ConsoleCapture(const std::string& input = "") : in_(input) {
    SetConsoleStreams(&in_, &out_);
    SetReportSink(&ConsoleReports());
    SetEndHandler([](int code, bool keepOpen) { throw ProgramEnded{code, keepOpen}; });
  }
  ~ConsoleCapture() {
    SetConsoleStreams(nullptr, nullptr);
    SetReportSink(nullptr);
    SetEndHandler(nullptr);
  }
  std::string Output() const { return out_.str(); }

  // Runs f; returns the exit code if the program ended, or -1 if f returned.
  int Run(const std::function<void()>& f) {
    try {
      f();
    } catch (const ProgramEnded& ended) {
      keptOpen_ = ended.keepOpen;
      return ended.exitCode;
    }
    return -1;
  }
  bool KeptOpen() const { return keptOpen_; }

private:
  std::istringstream in_;
  std::ostringstream out_;
  bool keptOpen_ = false;
};
