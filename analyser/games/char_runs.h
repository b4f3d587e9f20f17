#pragma once
// One-pass forms of "replace X by Y until none is left" for the text
// clean-ups of the games: the result is the same as repeating the
// replacement, without rescanning the text each time.
#include <cstddef>
#include <string>

// Removes every `dropped` that stands directly before `mark` (a run of them
// included), from index start on. Returns the number removed.
int DropRunsBefore(std::string& text, char dropped, char mark, std::size_t start = 0);
// Removes every `dropped` that stands directly before or after `mark` (a
// run of them included). Returns the number removed.
int DropRunsAround(std::string& text, char dropped, char mark);
