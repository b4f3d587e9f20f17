// EditField on arbitrary entries: the first line is the field's starting
// text, the following lines are what the user underwrites. The edited text
// never grows past the 63 characters a file name is used with.
#include "fuzz_support.h"
#include "run/field_editor.h"
#include "support/file_services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ResetRun();
  const std::string_view input = AsText(data, size);
  const std::size_t lineEnd = std::min(input.find('\n'), input.size());
  std::string text(input.substr(0, std::min<std::size_t>(lineEnd, kStoredNameMax)));
  const std::string_view entries = input.substr(std::min(lineEnd + 1, input.size()));

  if (!RunWithConsole(entries, [&] { EditField("Input file", text); })) return 0;  // console closed
  Require(text.size() <= kOpenNameMax, "edited text over 63 characters");
  return 0;
}
