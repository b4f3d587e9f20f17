#include <string>
#include <string_view>

#include "games/game_store.h"
#include "support/text_utils.h"

namespace {

// The character at k, or a zero past the end.
char At(std::string_view s, std::size_t k) { return k < s.size() ? s[k] : '\0'; }

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool IsFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool IsKnightTarget(char c) {
  return c == 'a' || c == 'b' || c == 'c' || c == 'f' || c == 'g' || c == 'h';
}

enum class Shape { None, Move, CoordinateKnight };

// What t, beginning with a "1", looks like after its separator.
Shape ShapeOf(std::string_view t) {
  char piece = At(t, 2);
  char next = At(t, 3);
  if (!IsFileLetter(piece) && piece != 'N') return Shape::None;
  if (next == '2' || next == '3' || next == '4' || (piece == 'N' && IsKnightTarget(next))) {
    return Shape::Move;
  }
  if (next == '1' && (piece == 'b' || piece == 'g')) {
    bool plain = IsKnightTarget(At(t, 4)) && At(t, 5) == '3';
    bool hyphen = At(t, 4) == '-' && IsKnightTarget(At(t, 5)) && At(t, 6) == '3';
    if (plain || hyphen) return Shape::CoordinateKnight;
  }
  return Shape::None;
}

// A "1" followed by a blank or tab after its separator: the text as it would
// read with blanks squeezed and the first ". " closed up.
std::string ClosedUp(std::string_view s) {
  std::string copy(s.substr(0, 30));
  SqueezeBlanks(copy);
  ReplaceFirstStr(".", ". ", copy);
  return copy;
}

}  // namespace

int FindFirstMove(std::string_view text) {
  for (std::size_t i = text.find('1'); i != std::string_view::npos; i = text.find('1', i + 1)) {
    std::string_view s = text.substr(i);
    char separator = At(s, 1);
    if (!IsBlankOrTab(separator) && separator != '.') continue;
    Shape shape;
    if (IsBlankOrTab(At(s, 2))) {
      std::string copy = ClosedUp(s);
      if (At(copy, 1) != ' ' && At(copy, 1) != '.') continue;
      shape = ShapeOf(copy);
    } else {
      shape = ShapeOf(s);
    }
    if (shape == Shape::CoordinateKnight) return static_cast<int>(i);
    if (shape == Shape::Move) {
      char before = i == 0 ? ' ' : text[i - 1];
      if (IsBlankOrTab(before) || before == '\n' || before == '\r') return static_cast<int>(i);
    }
  }
  return -1;
}
