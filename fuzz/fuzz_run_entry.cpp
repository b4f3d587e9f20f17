// CheckRunEntry on arbitrary entries: the first line of the input is the
// entry as the plies prompt reads it (31 characters), the rest answers the
// help prompt. An accepted entry leaves only blanks and digits and one of
// the three run options; a rejected one gives 0.
#include "fuzz_support.h"
#include "run/startup_dialogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ResetRun();
  const std::string_view input = AsText(data, size);
  const std::size_t lineEnd = std::min(input.find('\n'), input.size());
  std::string entry(input.substr(0, lineEnd));
  if (!entry.empty() && entry.back() == '\r') entry.pop_back();
  entry.resize(std::min<std::size_t>(entry.size(), 31));
  const std::string_view answers = input.substr(std::min(lineEnd + 1, input.size()));

  int option = -1;
  if (!RunWithConsole(answers, [&] { option = CheckRunEntry(entry); })) return 0;  // Q or closed console
  Require(option >= 0 && option <= 3, "run option out of range");
  if (option != 0) {
    Require(entry.find_first_not_of(" 0123456789") == std::string::npos, "accepted entry keeps other characters");
  }
  return 0;
}
