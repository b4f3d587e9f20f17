#pragma once
// Dates as game files write them, "YYYY.MM.DD" with "??" for a part not
// known, and as a user gives them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A date as far as it is given: year, month and day, 0 for a part not given.
struct TagDate {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
};

// Year, month and day of a dotted date text, and how many parts it gives (4
// for more than three); a part that is not a number is -1.
int SplitDate(std::string_view text, std::array<int32_t, 3>& parts);
// A date given as YYYY, YYYY.MM or YYYY.MM.DD, every part known and in
// range; false for anything else.
bool ParseDate(const std::string& text, TagDate& date);
