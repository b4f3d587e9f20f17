#include "games/section_lexer.h"

#include <algorithm>
#include <array>
#include <string>

#include "games/game_store.h"
#include "support/byte_words.h"

namespace {

// The characters that move the lexer outside comments and signs.
constexpr std::array<bool, 256> kTurns = [] {
  std::array<bool, 256> turns{};
  for (unsigned char c : std::string_view("{};()[]$")) turns[c] = true;
  return turns;
}();

// Where the lexer, standing at k, next changes its state: the characters
// between read as the one at k does. Most lines of moves are one such run.
std::size_t NextTurn(const SectionLexer& lexer, std::string_view line, std::size_t k) {
  if (lexer.inLineComment) return line.size();
  if (lexer.inBrace) return std::min(line.find('}', k), line.size());
  if (lexer.inSign) return k;
  // Eight characters at a time where none can turn it: "{}[]" are "[]"
  // with bit 5 set, "()" differ in bit 0 alone.
  const char* at = line.data();
  while (k + 8 <= line.size()) {
    const uint64_t word = LoadWord(at + k);
    const uint64_t folded = word & ~SpreadByte(0x20);
    if (HasByte(folded, '[') || HasByte(folded, ']') || HasByte(word & ~SpreadByte(1), '(') ||
        HasByte(word, ';') || HasByte(word, '$')) {
      break;
    }
    k += 8;
  }
  while (k < line.size() && !kTurns[static_cast<unsigned char>(line[k])]) ++k;
  return k;
}

}  // namespace

bool ReadSectionLine(SectionLexer& lexer, std::string_view line) {
  const std::size_t blank = line.rfind(' ');
  const std::size_t lastWord = blank == std::string_view::npos ? 0 : blank + 1;
  bool main = false;
  for (std::size_t k = 0; k < line.size();) {
    const std::size_t turn = NextTurn(lexer, line, k);
    if (lastWord >= k && lastWord <= turn) main = InMainLine(lexer) && !lexer.inLineComment;
    if (turn == line.size()) break;
    StepMainLine(lexer, line[turn]);
    k = turn + 1;
  }
  StepMainLine(lexer, '\r');
  return main;
}

bool SkipsLine(const SectionLexer& lexer, std::string_view line) {
  return InMainLine(lexer) && !line.empty() && (line.front() == '%' || IsTagLine(line));
}

namespace {

// Whether the plain search's answer at stands in the main line as it is:
// only tag lines come before its line, which is none, and nothing of a
// comment, a variation or a sign stands before it on its line. Then the
// main line holds no earlier move.
bool PlainAnswerStands(std::string_view text, std::size_t at) {
  std::size_t lineStart = 0;
  for (std::size_t end; (end = text.find('\r', lineStart)) < at; lineStart = end + 1) {
    if (!IsTagLine(text.substr(lineStart, end - lineStart))) return false;
  }
  const std::size_t lineEnd = std::min(text.find('\r', at), text.size());
  return !IsTagLine(text.substr(lineStart, lineEnd - lineStart)) &&
         text.substr(lineStart, at - lineStart).find_first_of("{}()[];$") == std::string_view::npos;
}

// The text with every character outside the main line blanked, tag lines
// included (a move there is none), and the line ends between lines of moves
// read as blanks.
std::string MainLineText(std::string_view text) {
  std::string masked(text);
  SectionLexer lexer;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\r', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (SkipsLine(lexer, line)) {
      std::fill(masked.begin() + static_cast<std::ptrdiff_t>(at), masked.begin() + static_cast<std::ptrdiff_t>(end), ' ');
    } else {
      for (std::size_t k = at; k < end; ++k) {
        if (!StepMainLine(lexer, text[k])) masked[k] = ' ';
      }
      StepMainLine(lexer, '\r');
      if (end < text.size()) masked[end] = ' ';
    }
    at = end + 1;
  }
  return masked;
}

}  // namespace

int FindFirstMoveInMainLine(std::string_view text) {
  const int plain = FindFirstMove(text);
  if (plain >= 0 && PlainAnswerStands(text, static_cast<std::size_t>(plain))) return plain;
  return FindFirstMove(MainLineText(text));
}
