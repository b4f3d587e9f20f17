#include "games/annotation_removal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "games/char_runs.h"
#include "games/game_store.h"
#include "games/section_lexer.h"
#include "support/byte_words.h"
#include "support/report_sink.h"
#include "support/text_utils.h"
#include "support/worker_threads.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\r' || c == '\t'; }
bool IsSign(char c) { return c == '!' || c == '?'; }

// Length of the Black move number that s begins with (digits, then three or
// more dots: 13... and 13.... from 13. ... both), or 0.
std::size_t BlackMoveNumberLength(std::string_view s) {
  std::size_t k = 0;
  while (k < s.size() && IsDigit(s[k])) ++k;
  const std::size_t digits = k;
  while (k < s.size() && s[k] == '.') ++k;
  return digits > 0 && k - digits >= 3 ? k : 0;
}

// Copies section into cleaned with everything but its main line blanked
// (SectionLexer). The replay form also drops "!" and "?" signs (Bb5!+ must
// read Bb5+) and blanks Black's move numbers, which stand after a comment or
// a variation in most files and would otherwise be read as part of Black's
// move.
void Strip(std::string_view section, std::string& cleaned, bool replayForm) {
  // Every byte of the section gives at most one byte of the result.
  cleaned.resize(section.size());
  char* to = cleaned.data();
  std::size_t out = 0;
  SectionLexer lexer;
  for (std::size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (!StepMainLine(lexer, c)) {
      c = ' ';
    } else if (replayForm && IsSign(c)) {
      continue;
    } else if (replayForm && IsDigit(c) && (out == 0 || IsSeparator(to[out - 1]))) {
      // Only the number a word begins with: the 5 of Bg5... is part of a move.
      if (std::size_t number = BlackMoveNumberLength(section.substr(i)); number > 0) {
        std::memset(to + out, ' ', number);
        out += number;
        i += number - 1;
        continue;
      }
    }
    to[out++] = c;
  }
  cleaned.resize(out);
  DropRunsBefore(cleaned, ' ', '\r');
  SqueezeBlanks(cleaned);
}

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

// Both scans look at each character once: find_first_of would search its
// set of characters for every character of the section.
bool IsAnnotationStart(char c) { return c == '$' || c == '{' || c == '(' || c == '[' || c == ';'; }

bool HoldsAnnotations(std::string_view section) {
  return std::any_of(section.begin(), section.end(), IsAnnotationStart);
}

// The notice that game g has lost its result token.
void ReportLostToken(int g) {
  Reports().Alert();
  Reports().Text("end string error, game#" + std::to_string(g) + " ref 8472\n");
}

// Whether the character at i begins what option r changes.
bool NeedsCleaningAt(std::string_view section, std::size_t i) {
  const char c = section[i];
  return IsAnnotationStart(c) || IsSign(c) || (c == '.' && section.substr(i, 3) == "...");
}

// A word of eight characters with none of those that begin an annotation
// or a sign, and no two dots together, needs no look at each of them.
bool WordMayNeedCleaning(const char* at) {
  const uint64_t word = LoadWord(at);
  return HasByte(word, '$') || HasByte(word, '{') || HasByte(word, '(') || HasByte(word, '[') ||
         HasByte(word, ';') || HasByte(word, '!') || HasByte(word, '?') || HasPair(at, '.', '.');
}

// The cleaning of a section whose token the reader found at body + 1: the
// moves before it cleaned, the token as it stands. Where the moves end in a
// dot where the blank before the token would be ("1...0-1": the reader
// drops the blank after a move number's dots), the dot is cleaned with
// them: a Black move number's goes with its number, as the cleaning of the
// whole section takes it, and a blank keeps the moves from the token; a dot
// the cleaning keeps is no number's and stays where it was, after the blank
// the cleaning puts where the moves before it end (the cleaning of those
// moves alone drops what stood between them and the dot).
void CleanBeforeToken(std::string_view section, std::size_t body, std::string& cleaned) {
  CleanMoveSection(section.substr(0, body), cleaned);
  if (body >= section.size() || section[body] != '.') {
    cleaned.append(section.substr(body));
    return;
  }
  std::string withDot;
  CleanMoveSection(section.substr(0, body + 1), withDot);
  const std::size_t before = cleaned.size();
  const bool dotKept = withDot.ends_with('.') && withDot.starts_with(cleaned) &&
                       (withDot.size() == before + 1 || (withDot.size() == before + 2 && withDot[before] == ' '));
  cleaned = std::move(withDot);
  if (!dotKept) cleaned.push_back(' ');
  cleaned.append(section.substr(body + 1));
}

}  // namespace

bool NeedsCleaning(std::string_view section) {
  std::size_t i = 0;
  for (; i + 9 <= section.size(); i += 8) {
    if (!WordMayNeedCleaning(section.data() + i)) continue;
    for (std::size_t k = i; k < i + 8; ++k) {
      if (NeedsCleaningAt(section, k)) return true;
    }
  }
  for (; i < section.size(); ++i) {
    if (NeedsCleaningAt(section, i)) return true;
  }
  return false;
}

void CleanMoveSection(std::string_view section, std::string& cleaned) { Strip(section, cleaned, true); }

void StripAnnotations(std::string& text, std::size_t start) {
  std::string cleaned;
  Strip(std::string_view(text).substr(start), cleaned, false);
  text.replace(start, std::string::npos, cleaned);
}

SectionFound FindMoveSection(GameEntry& game) { return FindMoveSection(game, TokenLengthByLastChar(game.text)); }

SectionFound FindMoveSection(GameEntry& game, int tokenLength) {
  if (tokenLength == 0) return SectionFound::NoToken;
  int moveStart = FindFirstMoveInMainLine(game.text);
  if (moveStart < 0) return SectionFound::NoMoveOne;
  int moveLength = static_cast<int>(game.text.size()) - moveStart - tokenLength - 1;
  game.moveStart = moveStart;
  // A text cut shorter than its token leaves no move section rather than a negative one.
  game.moveLength = std::max(moveLength, 0);
  return SectionFound::Yes;
}

void RecomputeMoveSection(int g) {
  if (FindMoveSection(GameAt(g)) == SectionFound::NoToken) ReportLostToken(g);
}

SectionFound CleanGame(GameEntry& game, std::string& cleaned, TokenRule rule) {
  const std::string_view section = std::string_view(game.text).substr(game.moveStart);
  if (!NeedsCleaning(section)) return SectionFound::Yes;
  const bool annotated = HoldsAnnotations(section);
  const auto body = std::min<std::size_t>(section.size(), game.moveLength);
  const auto tokenLength = static_cast<int>(section.size() - std::min(section.size(), body + 1));
  if (rule == TokenRule::AsRead) {
    // The reader found the token in the main line: it ends the game as it
    // stands, "(1-0)" included, and only what comes before it is cleaned.
    CleanBeforeToken(section, body, cleaned);
  } else {
    CleanMoveSection(section, cleaned);
  }
  const auto removed = static_cast<int32_t>(section.size() - cleaned.size());
  game.text.replace(game.moveStart, std::string::npos, cleaned);
  if (annotated && rule == TokenRule::AsRead) return FindMoveSection(game, tokenLength);
  if (annotated) return FindMoveSection(game);
  // Only signs and move numbers went, all from inside the move section:
  // the first move and the result token are left as they were.
  game.moveLength = std::max(game.moveLength - removed, 0);
  return SectionFound::Yes;
}

bool CleanReadGame(GameEntry& game, std::string& cleaned, LeftOutCause& cause) {
  // Large files are read as they come: a "1/2" keeps the last move before it.
  switch (CleanGame(game, cleaned, TokenRule::AsRead)) {
    case SectionFound::Yes:
      return true;
    case SectionFound::NoToken:
      cause = LeftOutCause::BrokenResult;
      return false;
    case SectionFound::NoMoveOne:
      cause = LeftOutCause::NoMoveOne;
      return false;
  }
  return false;
}

void RemoveAnnotations() {
  GameStore& store = Games();
  // Games kept as views of the file are cleaned each time they are read.
  const int32_t games = store.mapping.bytes == nullptr ? store.count : 0;
  // Several threads take a few games at a time (annotated games come
  // together, as their collections do); the notices follow in game order.
  constexpr int32_t kGamesPerTake = 16;
  const int parts = std::max(1, std::min(WorkerThreads(), games / (8 * kGamesPerTake)));
  std::vector<char> lostToken(static_cast<std::size_t>(games) + 1, 0);
  std::atomic<int32_t> next{1};
  OnParts(parts, [&](int) {
    std::string cleaned;
    cleaned.reserve(MaxGameText);
    for (int32_t from; (from = next.fetch_add(kGamesPerTake)) <= games;) {
      for (int32_t g = from; g <= std::min(games, from + kGamesPerTake - 1); ++g) {
        lostToken[g] = CleanGame(GameAt(g), cleaned) == SectionFound::NoToken;
      }
    }
  });
  for (int32_t g = 1; g <= games; ++g) {
    if (lostToken[g]) ReportLostToken(g);
  }
  Reports().Text("\n annotations removed\n");
}
