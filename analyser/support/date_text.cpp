#include "support/date_text.h"

#include "support/text_utils.h"

namespace {

// A number part of a date: digits only, up to 9 of them; -1 otherwise
// ("??", "", "1a").
int32_t DatePart(std::string_view part) {
  if (part.empty() || part.size() > 9) return -1;
  int32_t value = 0;
  for (char c : part) {
    if (!IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

int SplitDate(std::string_view text, std::array<int32_t, 3>& parts) {
  parts = {0, 0, 0};
  int given = 0;
  while (given < 3) {
    std::size_t dot = text.find('.');
    parts[given++] = DatePart(text.substr(0, dot));
    if (dot == std::string_view::npos) return given;
    text = text.substr(dot + 1);
  }
  return text.empty() ? given : 4;
}

bool ParseDate(const std::string& text, TagDate& date) {
  std::array<int32_t, 3> parts;
  const int given = SplitDate(text, parts);
  if (given > 3) return false;
  for (int i = 0; i < given; ++i) {
    if (parts[i] < 1) return false;
  }
  if (parts[0] > 9999 || parts[1] > 12 || parts[2] > 31) return false;
  date = TagDate{parts[0], parts[1], parts[2]};
  return true;
}

