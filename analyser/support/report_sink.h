#pragma once
// What reading, replay and analysis tell the person running them: notices,
// errors, lists, the progress of a long phase, the pauses that person
// ends, and the failures that end the run. run/ speaks them on the console; a test records them; a worker
// process may log them. The lower floors write nothing themselves.
#include <cstdint>
#include <string_view>

// What a phase counts: the share is of the total in these units; the rate is
// of games (counted apart when the units are bytes) or of positions.
enum class ProgressUnit : uint8_t { Bytes, Games, Positions };

class ReportSink {
public:
  virtual ~ReportSink() = default;
  // Text as it stands; "\n" ends a line.
  virtual void Text(std::string_view text) = 0;
  // Calls attention to what follows (the console beeps).
  virtual void Alert() = 0;
  // Shows prompt and returns once the person has pressed Enter.
  virtual void Pause(std::string_view prompt) = 0;
  // A long phase: its total in units, the units done (from any thread, in a
  // hot loop; games apart for a Bytes phase), its end.
  virtual void StartPhase(std::string_view label, uint64_t total, ProgressUnit unit) = 0;
  virtual void Advance(uint64_t units, uint64_t games = 0) = 0;
  virtual void FinishPhase() = 0;
  // A failure the run cannot go past, text saying why (the console lets the
  // person halt, or read it again in the error window). Does not return.
  [[noreturn]] virtual void TerminatingError(std::string_view text) = 0;
  // A failed file step, shown in the error window. Does not return.
  [[noreturn]] virtual void ErrorWindow(std::string_view text) = 0;
};

// Where the run's reports go; until a sink is set, they go nowhere, pauses
// do not wait and a failure throws std::runtime_error, as in a plain
// library call.
ReportSink& Reports();
// nullptr sets back the one that says nothing.
void SetReportSink(ReportSink* sink);
