/*
 * Routes reports through one process-wide pointer: Reports() gives the sink set last, or a silent
 * one while that is null.
 */
#include "support/report_sink.h"

#include <stdexcept>
#include <string>

namespace {

class SilentSink final : public ReportSink {
public:
  void Text(std::string_view) override {}
  void Alert() override {}
  void Pause(std::string_view) override {}
  void StartPhase(std::string_view, uint64_t, ProgressUnit) override {}
  void Advance(uint64_t, uint64_t) override {}
  void FinishPhase() override {}
  [[noreturn]] void TerminatingError(std::string_view text) override { throw std::runtime_error(std::string(text)); }
  [[noreturn]] void ErrorWindow(std::string_view text) override { throw std::runtime_error(std::string(text)); }
};

// Not owned: set it back to nullptr before the sink is destroyed.
ReportSink* current = nullptr;

}  // namespace

ReportSink& Reports() {
  // Built on the first call that reaches it.
  static SilentSink silent;
  return current != nullptr ? *current : silent;
}

void SetReportSink(ReportSink* sink) { current = sink; }
