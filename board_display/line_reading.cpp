#include "line_reading.h"

#include <istream>
#include <limits>

bool ReadBoundedLine(std::istream& in, std::string& line, std::size_t limit) {
  line.clear();
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    if (c == '\n') break;
    line += static_cast<char>(c);
    // Past the limit no CR can end the kept part: the rest of the line is
    // skipped without being stored.
    if (line.size() > limit) {
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      line.resize(limit);
      return true;
    }
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  } else if (line.empty() && in.eof()) {
    return false;  // end of input with nothing read
  }
  return true;
}
