#pragma once
// How the move section of an annotated game reads: a brace comment runs to
// its "}" whatever it holds (brackets, move numbers, results, line ends); a
// ";" comment runs to the end of its line; variations "(...)" and bracketed
// remarks "[...]" nest outside comments, and comments inside them are opaque
// too; a "$" sign takes the digits after it, so that "$1(" opens a
// variation. What is left is the main line: move numbers, moves, the result.
#include <cstdint>
#include <string_view>

struct SectionLexer {
  bool inBrace = false;
  bool inLineComment = false;
  bool inSign = false;
  int32_t depth = 0;  // open variations and remarks
};

// Whether c, read next, is main-line text; moves the lexer past it. A line
// end in the main line or at the end of a ";" comment is main-line text.
inline bool StepMainLine(SectionLexer& lexer, char c) {
  if (lexer.inLineComment) {
    if (c != '\r' && c != '\n') return false;
    lexer.inLineComment = false;
    return lexer.depth == 0;
  }
  if (lexer.inBrace) {
    lexer.inBrace = c != '}';
    return false;
  }
  if (lexer.inSign) {
    if (c >= '0' && c <= '9') return false;
    lexer.inSign = false;
  }
  switch (c) {
    case '{': lexer.inBrace = true; return false;
    case ';': lexer.inLineComment = true; return false;
    case '(':
    case '[': ++lexer.depth; return false;
    // A closer without its opener is dropped and closes nothing.
    case ')':
    case ']':
      if (lexer.depth > 0) --lexer.depth;
      return false;
    case '}': return false;
    case '$': lexer.inSign = lexer.depth == 0; return false;
    default: return lexer.depth == 0;
  }
}

// Between lines: no brace comment and no variation open.
inline bool InMainLine(const SectionLexer& lexer) { return !lexer.inBrace && lexer.depth == 0; }

// Reads one line of a game's text and the line end after it; true when the
// line's last word begins in the main line (a result token there ends the
// game, "(1-0)" included). A tag line standing in the main line is no move text: pass it over
// with SkipsLine.
bool ReadSectionLine(SectionLexer& lexer, std::string_view line);
// Whether the lexer, between lines, passes over this line: a tag line, or
// an escape line (one that begins with "%"), met outside comments.
bool SkipsLine(const SectionLexer& lexer, std::string_view line);
// Index of the "1" that begins White's first move among the main-line text
// of a game's text (lines joined by CR): a "1" inside a comment is no move,
// and a move number at the end of a line reads with the move on the next.
// -1 when there is none.
int FindFirstMoveInMainLine(std::string_view text);
