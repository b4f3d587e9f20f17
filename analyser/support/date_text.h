#pragma once
// Dates as game files write them, "YYYY.MM.DD" with "??" for a part not
// known, and as a user gives them.
#include <cstdint>
#include <string>
#include <string_view>

// A date as far as it is known: year, month and day, 0 for a part not
// known or not given.
struct TagDate {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
};

// The date of a Date tag: "YYYY.MM.DD" with four digits or "????" for the
// year and two digits or "??" for the month and the day, a day that the
// month has (29 February in a leap year or a year not known). Any other
// text is a date not known at all.
TagDate TagDateOf(std::string_view text);
// A date given as YYYY, YYYY.MM or YYYY.MM.DD, written as a Date tag writes
// it, or as YYYY-MM or YYYY-MM-DD (ISO 8601), with every part known; false
// for anything else.
bool ParseDate(const std::string& text, TagDate& date);
