/*
 * Formats coded failures and passes them to the report sink, and holds the result code of the last
 * file step. Report records its parts in the reporter, then goes through FormatReport to
 * Terminate. The reporter and the result code are function-local statics, made on first use.
 */
#include "support/error_reports.h"

#include <cstdlib>
#include <memory>

#include "support/report_sink.h"
#include "support/text_utils.h"

namespace {

std::unique_ptr<ErrorReporter>& ReporterSlot() {
  static std::unique_ptr<ErrorReporter> reporter;
  return reporter;
}

int& IoResult() {
  static int result = 0;
  return result;
}

std::string SeverityWord(char severity) {
  if (severity == '9') return "Fatal Error";
  if (severity == '8') return "Severe Error";
  return "Warning";
}

std::string Cut(std::string text) {
  CutTo(text, kShortStringMax);
  return text;
}

}  // namespace

ErrorReporter& Reporter() {
  // Makes a reporter if none was created or the last was disposed of. Creating or disposing
  // destroys the old one, so references taken earlier must not be kept.
  if (!ReporterSlot()) CreateErrorReporter();
  return *ReporterSlot();
}

void CreateErrorReporter() { ReporterSlot() = std::make_unique<ErrorReporter>(); }

void DisposeErrorReporter() { ReporterSlot().reset(); }

std::string FormatReport(const std::string& message, int32_t code, int32_t reference) {
  std::string prefix = message.substr(0, 4);
  std::string text = message.size() > 4 ? message.substr(4) : "";
  // Only the low 16 bits of code and reference are shown.
  std::string c = ZeroPad(static_cast<int16_t>(code & 0xFFFF), 4);
  // The cast to int16_t keeps the sign bit: 40000 becomes -25536.
  std::string r = ZeroPad(static_cast<int16_t>(reference & 0xFFFF), 4);
  char severity = prefix.empty() ? ' ' : prefix[0];
  std::string s = SeverityWord(severity) + ": " + text + " #" + c;
  // A message "9001Disk full" is a Fatal Error with the bare reference; a first character below
  // '8' gets "Ref:". An empty message counts as a blank, thus a Warning.
  return Cut(severity < '8' ? s + " Ref: " + r : s + " " + r);
}

void ErrorReporter::Report(const std::string& message, int32_t reportCode, int32_t reportReference) {
  // The fields are filled first because Terminate does not return.
  prefix = message.substr(0, 4);
  text = Cut(message.size() > 4 ? message.substr(4) : "");
  code = reportCode;
  reference = reportReference;
  Terminate(FormatReport(message, reportCode, reportReference));
}

void Terminate(const std::string& text) {
  Reports().TerminatingError(Cut(text));
  std::abort();  // the sink never returns; the compiler does not see it through the call
}

void SetIoResult(int result) { IoResult() = result; }

int TakeIoResult() {
  int result = IoResult();
  IoResult() = 0;
  return result;
}

void CheckIo(int16_t reference) {
  // Taking the code clears it, so one failure is not reported again by the next check.
  int result = TakeIoResult();
  if (result == 0) return;
  Reports().ErrorWindow("An I/O error has occurred at " + std::to_string(reference) + ". The result code is " +
                        std::to_string(result));
}
