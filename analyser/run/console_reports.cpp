/*
 * Passes what is reported to a ReportSink on to the console, the progress bar and the error
 * window, and holds no state of its own.
 */
#include "run/console_reports.h"

#include "run/console_window.h"
#include "run/error_window.h"
#include "run/exit_codes.h"
#include "run/progress_bar.h"
#include "run/prompt_helpers.h"

namespace {

class Console final : public ReportSink {
public:
  void Text(std::string_view text) override { WriteText(text); }
  void Alert() override { Beep(); }
  void Pause(std::string_view prompt) override {
    WriteText(prompt);
    // The prompt may still be in the stream's buffer and has to be visible before the wait.
    FlushConsole();
    AwaitEnter();
  }
  // The leading :: calls the free function; without it the method would call itself, as in
  // FinishPhase.
  void StartPhase(std::string_view label, uint64_t total, ProgressUnit unit) override {
    ::StartPhase(label, total, unit);
  }
  void Advance(uint64_t units, uint64_t games) override { Progress().Advance(units, games); }
  void FinishPhase() override { ::FinishPhase(); }
  [[noreturn]] void TerminatingError(std::string_view text) override { HaltOnTerminatingError(std::string(text)); }
  [[noreturn]] void ErrorWindow(std::string_view text) override {
    ShowErrorWindow(std::string(text));
    EndProgram(kExitErrorWindow, true);
  }
};

}  // namespace

ReportSink& ConsoleReports() {
  static Console console;
  return console;
}
