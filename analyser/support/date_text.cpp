#include "support/date_text.h"

#include "support/text_utils.h"

namespace {

// How each part of a date is written: its digits, and the range of a part
// that is known. A year 0000 counts as not known.
struct DatePartForm {
  std::size_t width;
  int32_t lowest;
  int32_t highest;
};
constexpr DatePartForm kPartForms[3] = {{4, 0, 9999}, {2, 1, 12}, {2, 1, 31}};

// A part written in its form: its value, 0 for question marks only, -1 for
// anything else ("7", "1a", "13" as a month, "00" as a day).
int32_t DatePart(std::string_view text, const DatePartForm& form) {
  if (text.size() != form.width) return -1;
  if (text.find_first_not_of('?') == std::string_view::npos) return 0;
  int32_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value >= form.lowest && value <= form.highest ? value : -1;
}

bool IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The last day of a month; of a month not known, 31; of February in a year
// not known, 29.
int32_t LastDay(int32_t month, int32_t year) {
  constexpr int32_t kLastDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 0) return 31;
  if (month == 2 && year != 0 && !IsLeapYear(year)) return 28;
  return kLastDays[month - 1];
}

// Reads "YYYY", "YYYY.MM" or "YYYY.MM.DD" (with another separator in place
// of the dots) into date; returns how many parts it gives, or 0 when the
// text is of no such form or names no real day.
int ReadDate(std::string_view text, TagDate& date, char separator = '.') {
  int32_t parts[3] = {0, 0, 0};
  int given = 0;
  for (;;) {
    const std::size_t end = text.find(separator);
    parts[given] = DatePart(text.substr(0, end), kPartForms[given]);
    if (parts[given] < 0) return 0;
    ++given;
    if (end == std::string_view::npos) break;
    if (given == 3) return 0;
    text.remove_prefix(end + 1);
  }
  if (parts[2] > LastDay(parts[1], parts[0])) return 0;
  date = TagDate{parts[0], parts[1], parts[2]};
  return given;
}

}  // namespace

TagDate TagDateOf(std::string_view text) {
  TagDate date;
  return ReadDate(text, date) == 3 ? date : TagDate{};
}

bool ParseDate(const std::string& text, TagDate& date) {
  TagDate read;
  // The ISO form, "2024-03-01", or the form of the Date tags, "2024.03.01".
  const char separator = text.find('-') != std::string::npos ? '-' : '.';
  const int given = ReadDate(text, read, separator);
  const int32_t parts[3] = {read.year, read.month, read.day};
  if (given == 0) return false;
  for (int i = 0; i < given; ++i) {
    if (parts[i] == 0) return false;
  }
  date = read;
  return true;
}
