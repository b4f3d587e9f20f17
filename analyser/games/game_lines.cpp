#include <algorithm>

#include "games/game_store.h"
#include "support/text_utils.h"

namespace {

constexpr char kCtrlZ = 26;

// Makes at least one byte available; false when the input has ended.
bool Available(GameSource& source) {
  if (source.inputEnded) return false;
  if (source.blockPos == source.blockEnd) {
    if (source.file == nullptr) {
      source.inputEnded = true;
      return false;
    }
    source.bytes = source.block.data();
    source.blockPos = 0;
    source.blockEnd = std::fread(source.block.data(), 1, source.block.size(), source.file);
    if (source.blockEnd == 0) {
      source.inputEnded = true;
      return false;
    }
  }
  if (source.bytes[source.blockPos] == kCtrlZ) source.inputEnded = true;
  return !source.inputEnded;
}

bool IsLineStop(char c) { return c == '\n' || c == '\r' || c == kCtrlZ; }

// The first CR, LF or Ctrl-Z in [begin, end), or end: one pass, so that a
// file whose lines end in CR alone reads as fast as one with LF.
const char* FirstLineStop(const char* begin, const char* end) {
  return std::find_if(begin, end, IsLineStop);
}

// Appends the bytes of the current line found in the read-ahead, up to the
// line's length limit. Returns the line end met (CR or LF), or 0 when the
// read-ahead ran out or a Ctrl-Z came first.
char TakeLineBytes(GameSource& source, std::string& line) {
  const char* begin = source.bytes + source.blockPos;
  const char* end = source.bytes + source.blockEnd;
  const char* p = FirstLineStop(begin, end);
  std::size_t room = MaxLineLength - std::min<std::size_t>(line.size(), MaxLineLength);
  line.append(begin, std::min<std::size_t>(room, p - begin));
  source.blockPos = p - source.bytes;
  if (p == end || *p == kCtrlZ) return 0;
  ++source.blockPos;
  return *p;
}

}  // namespace

bool AtEndOfInput(GameSource& source) { return !Available(source); }

bool ReadGameLine(GameSource& source, std::string& line) {
  line.clear();
  if (!Available(source)) return false;
  ++source.lineCount;
  source.lineStart = source.blockPos;
  while (Available(source)) {
    char lineEnd = TakeLineBytes(source, line);
    if (lineEnd == '\n') break;
    if (lineEnd == '\r') {
      if (Available(source) && source.bytes[source.blockPos] == '\n') ++source.blockPos;
      break;
    }
  }
  SqueezeBlanks(line);
  return true;
}
