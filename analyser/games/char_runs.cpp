#include "games/char_runs.h"

namespace {

// Index of the first pair first, second at or after start; npos if none.
// Most texts hold no pair at all, and are then left without a copy. The
// search goes by the mark, the rarer of the two characters.
std::size_t FindPair(const std::string& text, char first, char second, bool markFirst, std::size_t start) {
  char mark = markFirst ? first : second;
  for (std::size_t at = text.find(mark, start); at != std::string::npos; at = text.find(mark, at + 1)) {
    if (markFirst && at + 1 < text.size() && text[at + 1] == second) return at;
    if (!markFirst && at > start && text[at - 1] == first) return at - 1;
  }
  return std::string::npos;
}

int Shorten(std::string& text, std::size_t out) {
  int removed = static_cast<int>(text.size() - out);
  text.resize(out);
  return removed;
}

}  // namespace

int DropRunsBefore(std::string& text, char dropped, char mark, std::size_t start) {
  std::size_t first = FindPair(text, dropped, mark, false, start);
  if (first == std::string::npos) return 0;
  std::size_t out = first;
  for (std::size_t i = first; i < text.size(); ++i) {
    char c = text[i];
    if (c == mark) {
      while (out > start && text[out - 1] == dropped) --out;
    }
    text[out++] = c;
  }
  return Shorten(text, out);
}

int DropRunsAfter(std::string& text, char dropped, char mark, std::size_t start) {
  std::size_t first = FindPair(text, mark, dropped, true, start);
  if (first == std::string::npos) return 0;
  std::size_t out = first;
  for (std::size_t i = first; i < text.size(); ++i) {
    char c = text[i];
    if (c == dropped && out > start && text[out - 1] == mark) continue;
    text[out++] = c;
  }
  return Shorten(text, out);
}
