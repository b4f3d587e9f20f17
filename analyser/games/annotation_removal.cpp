#include "games/annotation_removal.h"

#include <algorithm>

#include "games/char_runs.h"
#include "games/game_store.h"
#include "run/console_window.h"
#include "run/prompt_helpers.h"
#include "support/text_utils.h"

namespace {

bool IsOpener(char c) { return c == '(' || c == '[' || c == '{'; }
bool IsCloser(char c) { return c == ')' || c == ']' || c == '}'; }

// The length of the result token, judged by the text's last character alone.
int TokenLengthByLastChar(const std::string& text) {
  switch (text.empty() ? '\0' : text.back()) {
    case '*': return 1;
    case '0':
    case '1': return 3;
    case '2': return 7;
    default: return 0;
  }
}

}  // namespace

void StripAnnotations(std::string& text, std::size_t start) {
  int depth = 0;
  bool inDollar = false;
  for (std::size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    if (inDollar) {
      // A line end closes an annotation sign as a blank does: the next line's
      // first word is a move, not part of the sign.
      if (c == ' ' || c == '\r') {
        inDollar = false;
      } else {
        c = ' ';
      }
    }
    if (IsOpener(c)) {
      ++depth;
    } else if (IsCloser(c)) {
      c = ' ';
      --depth;
    }
    if (depth > 0) {
      c = ' ';
    } else if (c == '$') {
      c = ' ';
      inDollar = true;
    }
    text[i] = c;
  }
  DropRunsBefore(text, ' ', '\r', start);
  std::string section = text.substr(start);
  SqueezeBlanks(section);
  text.replace(start, std::string::npos, section);
}

void RecomputeMoveSection(int g) {
  GameEntry& game = GameAt(g);
  int tokenLength = TokenLengthByLastChar(game.text);
  if (tokenLength == 0) {
    Beep();
    WriteText("end string error, game#");
    WriteInt(g);
    WriteText(" ref 8472");
    EndLine();
    return;
  }
  int moveStart = FindFirstMove(game.text);
  if (moveStart < 0) return;
  int moveLength = static_cast<int>(game.text.size()) - moveStart - tokenLength - 1;
  game.moveStart = static_cast<int16_t>(moveStart);
  // A text cut shorter than its token leaves no move section rather than a negative one.
  game.moveLength = static_cast<int16_t>(std::max(moveLength, 0));
}

void RemoveAnnotations() {
  GameStore& store = Games();
  for (int g = 1; g <= store.count; ++g) {
    GameEntry& game = GameAt(g);
    if (game.text.find_first_of("${([", game.moveStart) == std::string::npos) continue;
    StripAnnotations(game.text, game.moveStart);
    RecomputeMoveSection(g);
  }
  EndLine();
  WriteText(" annotations removed");
  EndLine();
}
