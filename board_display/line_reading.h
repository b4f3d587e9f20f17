#pragma once
// Reading one typed line with a bound: what every console prompt, the
// program's and the board viewer's alike, uses to read its answer.
#include <cstddef>
#include <iosfwd>
#include <string>

// Reads the bytes up to LF; a CR right before the LF is dropped. The first
// limit characters are kept and the rest of the line is read and discarded,
// so a huge line costs no memory. False at end of input with nothing read.
bool ReadBoundedLine(std::istream& in, std::string& line, std::size_t limit);
