#include "line_reading.h"

#include <algorithm>
#include <istream>

namespace {

// A CR before the line end belongs to it; the rest beyond the limit is dropped.
bool EndLine(std::string& line, std::size_t length, std::size_t limit, bool lastWasCr) {
  if (lastWasCr) --length;
  line.resize(std::min({length, limit, line.size()}));
  return true;
}

}  // namespace

bool ReadBoundedLine(std::istream& in, std::string& line, std::size_t limit) {
  line.clear();
  // Only the kept characters are stored, and one more to tell a CR that
  // ends the line from one that was kept.
  std::size_t length = 0;
  bool lastWasCr = false;
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    if (c == '\n') return EndLine(line, length, limit, lastWasCr);
    if (length < limit + 1) line += static_cast<char>(c);
    lastWasCr = c == '\r';
    ++length;
  }
  if (length == 0) return false;  // end of input
  return EndLine(line, length, limit, lastWasCr);
}
