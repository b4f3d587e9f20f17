#include <algorithm>

#include "games/game_store.h"
#include "support/byte_words.h"
#include "support/text_utils.h"

namespace {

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
  if (source.bytes[source.blockPos] == kCtrlZ && !source.rules.ctrlZIsBlank) {
    source.inputEnded = true;
    source.ctrlZAt = source.blockPos;
  }
  return !source.inputEnded;
}

bool IsLineStop(char c) { return c == '\n' || c == '\r' || c == kCtrlZ; }

// The first CR, LF or Ctrl-Z in [p, end), or end: one pass, so that a file
// whose lines end in CR alone reads as fast as one with LF. All three lie
// below the blank: a word with no byte up to Ctrl-Z holds none of them.
const char* FirstLineStop(const char* p, const char* end) {
  for (;;) {
    while (end - p >= 8 && !HasByteBelow(LoadWord(p), kCtrlZ + 1)) p += 8;
    const char* wordEnd = p + std::min<std::ptrdiff_t>(end - p, 8);
    for (; p != wordEnd; ++p) {
      if (IsLineStop(*p)) return p;
    }
    if (p == end) return end;
  }
}

// Appends the bytes of the current line found in the read-ahead, up to the
// line's length limit in bytes as read (taken counts them). Returns the line
// end met (CR or LF), or 0 when the read-ahead ran out or a Ctrl-Z came first.
char TakeLineBytes(GameSource& source, std::string& line, std::size_t& taken) {
  const char* begin = source.bytes + source.blockPos;
  const char* end = source.bytes + source.blockEnd;
  const char* p = FirstLineStop(begin, end);
  const std::size_t room = source.rules.lineLimit - std::min(taken, source.rules.lineLimit);
  const auto length = static_cast<std::size_t>(p - begin);
  AppendSqueezed(line, {begin, std::min(room, length)});
  taken += length;
  source.blockPos = p - source.bytes;
  if (p != end && *p == kCtrlZ && source.rules.ctrlZIsBlank) {
    if (taken++ < source.rules.lineLimit) AppendSqueezed(line, " ");
    ++source.blockPos;
    return 0;
  }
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
  std::size_t taken = 0;
  while (Available(source)) {
    char lineEnd = TakeLineBytes(source, line, taken);
    if (lineEnd == '\n') break;
    if (lineEnd == '\r') {
      if (Available(source) && source.bytes[source.blockPos] == '\n') ++source.blockPos;
      break;
    }
  }
  if (!line.empty() && line.back() == ' ') line.pop_back();
  return true;
}
