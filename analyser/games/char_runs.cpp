#include "games/char_runs.h"

int DropRunsBefore(std::string& text, char dropped, char mark, std::size_t start) {
  std::size_t out = start;
  for (std::size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    if (c == mark) {
      while (out > start && text[out - 1] == dropped) --out;
    }
    text[out++] = c;
  }
  int removed = static_cast<int>(text.size() - out);
  text.resize(out);
  return removed;
}

int DropRunsAfter(std::string& text, char dropped, char mark, std::size_t start) {
  std::size_t out = start;
  for (std::size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    if (c == dropped && out > start && text[out - 1] == mark) continue;
    text[out++] = c;
  }
  int removed = static_cast<int>(text.size() - out);
  text.resize(out);
  return removed;
}
