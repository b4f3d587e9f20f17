#include "games/char_runs.h"

#include <cstring>

#include "support/byte_words.h"

namespace {

// Index of the first pair first, second at or after start; npos if none.
// Most texts hold no pair at all, and are then left without a copy.
std::size_t FindPair(const std::string& text, char first, char second, std::size_t start) {
  const char* bytes = text.data();
  std::size_t at = start;
  while (at + 9 <= text.size() && !HasPair(bytes + at, first, second)) at += 8;
  for (; at + 1 < text.size(); ++at) {
    if (bytes[at] == first && bytes[at + 1] == second) return at;
  }
  return std::string::npos;
}

// Moves text[from, to) down to out, at or before from; returns where the
// next byte goes.
std::size_t MoveDown(std::string& text, std::size_t out, std::size_t from, std::size_t to) {
  std::memmove(text.data() + out, text.data() + from, to - from);
  return out + (to - from);
}

int Shorten(std::string& text, std::size_t out) {
  int removed = static_cast<int>(text.size() - out);
  text.resize(out);
  return removed;
}

}  // namespace

// Both move the text between pairs in pieces: the bytes beyond the piece
// being moved are still as they were, and the next pair is looked for there.
int DropRunsBefore(std::string& text, char dropped, char mark, std::size_t start) {
  std::size_t pair = FindPair(text, dropped, mark, start);
  if (pair == std::string::npos) return 0;
  std::size_t out = pair;
  std::size_t in = pair;
  for (; pair != std::string::npos; pair = FindPair(text, dropped, mark, in)) {
    out = MoveDown(text, out, in, pair + 1);
    while (out > start && text[out - 1] == dropped) --out;
    in = pair + 1;
  }
  return Shorten(text, MoveDown(text, out, in, text.size()));
}

int DropRunsAround(std::string& text, char dropped, char mark) {
  char* const begin = text.data();
  char* const end = begin + text.size();
  char* in = static_cast<char*>(std::memchr(begin, mark, text.size()));
  if (in == nullptr) return 0;
  // One pass from the first mark on: the bytes are copied down one at a
  // time, since the runs between marks are a few bytes long in a game.
  char* out = in;
  while (in < end) {
    const char c = *in++;
    if (c == mark) {
      while (out > begin && out[-1] == dropped) --out;
      while (in < end && *in == dropped) ++in;
    }
    *out++ = c;
  }
  return Shorten(text, static_cast<std::size_t>(out - begin));
}
