#pragma once
// The ways a failure ends the run: Report (coded), Terminate (text) and
// CheckIo (after a file step), each through the report sink.
#include <cstdint>
#include <string>

class ErrorReporter {
public:
  virtual ~ErrorReporter() = default;
  // Formats the coded message and ends the program through Terminate.
  [[noreturn]] void Report(const std::string& message, int32_t code, int32_t reference);

  std::string prefix;
  std::string text;
  int32_t code = 0;
  int32_t reference = 0;
};

// The one reporter of the run, created at start-up.
ErrorReporter& Reporter();
void CreateErrorReporter();
void DisposeErrorReporter();

[[noreturn]] void Terminate(const std::string& text);
// The result code of the last file step (0 = success). File code sets it
// with SetIoResult; CheckIo takes and clears it.
void SetIoResult(int result);
int TakeIoResult();
void CheckIo(int16_t reference);
// The text Report hands to Terminate, for callers and tests.
std::string FormatReport(const std::string& message, int32_t code, int32_t reference);
