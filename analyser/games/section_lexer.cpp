#include "games/section_lexer.h"

#include <string>

#include "games/game_store.h"

bool ReadSectionLine(SectionLexer& lexer, std::string_view line) {
  const std::size_t blank = line.rfind(' ');
  const std::size_t lastWord = blank == std::string_view::npos ? 0 : blank + 1;
  bool main = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (k == lastWord) main = InMainLine(lexer) && !lexer.inLineComment;
    StepMainLine(lexer, line[k]);
  }
  StepMainLine(lexer, '\r');
  return main;
}

bool SkipsLine(const SectionLexer& lexer, std::string_view line) {
  return InMainLine(lexer) && !line.empty() && (line.front() == '%' || IsTagLine(line));
}

namespace {

// Whether the text before at may hold a comment, a variation or a sign that
// could hide a move number from the plain search.
bool MayHoldAnnotations(std::string_view text) { return text.find_first_of("{;($") != std::string_view::npos; }

// The text with every character outside the main line blanked, and the line
// ends between lines of moves read as blanks; tag lines are kept as they are.
std::string MainLineText(std::string_view text) {
  std::string masked(text);
  SectionLexer lexer;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\r', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    const bool skipped = SkipsLine(lexer, line);
    if (!skipped) {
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
  if (plain >= 0 && !MayHoldAnnotations(text.substr(0, static_cast<std::size_t>(plain)))) return plain;
  return FindFirstMove(MainLineText(text));
}
