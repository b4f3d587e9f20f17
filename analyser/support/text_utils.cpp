/*
 * Edits and examines byte strings: blanks, case, replacement, words, numbers and padded fields.
 * Squeezing scans first, so that a text already in form is not rewritten; the word functions
 * squeeze a copy and then rely on single blanks between words. Positions handed out count from 1,
 * but the searches differ in what they return for no match. No state is kept between calls.
 */
#include "support/text_utils.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "support/byte_words.h"
#include "support/error_reports.h"

void CutTo(std::string& s, std::size_t n) {
  if (s.size() > n) s.resize(n);
}

namespace {

// The search resumes at the blank just written, not after it, so that blank counts towards the
// next match: with run 2, five blanks shrink to four, three, two and then one.
void CollapseRuns(std::string& s, std::size_t run) {
  std::string pattern(run, ' ');
  std::size_t at = 0;
  while ((at = s.find(pattern, at)) != std::string::npos) s.replace(at, run, " ");
}

// Whether squeezing changes bytes, leaving aside a blank at their end: they
// hold a tab or two blanks together, or begin with a blank where one came
// before them (afterBlank), as at the start of a text.
bool SqueezeChanges(std::string_view bytes, bool afterBlank) {
  if (bytes.empty()) return false;
  if (afterBlank && bytes[0] == ' ') return true;
  const char* at = bytes.data();
  std::size_t i = 0;
  // Steps are eight bytes but nine must remain, which keeps the byte after the word inside the
  // text for a pair that straddles two words.
  for (; i + 9 <= bytes.size(); i += 8) {
    if (HasByte(LoadWord(at + i), '\t') || HasPair(at + i, ' ', ' ')) return true;
  }
  // At most eight bytes are left here. A single blank as the last byte is not reported; callers
  // deal with it themselves.
  for (; i < bytes.size(); ++i) {
    if (at[i] == '\t' || (at[i] == ' ' && i + 1 < bytes.size() && at[i + 1] == ' ')) return true;
  }
  return false;
}

// Writes bytes squeezed from to + out on, a blank first dropped when one
// came before them (lastBlank); returns where the next byte goes.
std::size_t SqueezeTo(char* to, std::size_t out, std::string_view bytes, bool lastBlank) {
  for (const char c : bytes) {
    const bool blank = c == ' ' || c == '\t';
    to[out] = blank ? ' ' : c;
    // Every byte is written, but out moves on only for one that is kept, so the next byte
    // overwrites a dropped blank.
    out += !(blank && lastBlank);
    lastBlank = blank;
  }
  return out;
}

}  // namespace

void SqueezeBlanks(std::string& s) {
  // Passing true treats the start as following a blank, which catches a leading one; the last byte
  // needs its own test because the scan ignores it.
  if (s.empty() || (!SqueezeChanges(s, true) && s.back() != ' ')) return;
  // In place: no byte is written beyond the one read.
  std::size_t out = SqueezeTo(s.data(), 0, s, true);
  // Squeezing leaves at most one blank at the end, so one step back is enough.
  if (out > 0 && s[out - 1] == ' ') --out;
  s.resize(out);
}

void AppendSqueezed(std::string& text, std::string_view bytes) {
  std::size_t out = text.size();
  const bool lastBlank = out == 0 || text[out - 1] == ' ';
  if (!SqueezeChanges(bytes, lastBlank)) {
    text.append(bytes);
    return;
  }
  // Squeezing never lengthens, so this room suffices, and the second resize cuts off what was not
  // used. bytes must not point into text, which may move as it grows.
  text.resize(out + bytes.size());
  text.resize(SqueezeTo(text.data(), out, bytes, lastBlank));
}

void CollapseBlanks(std::string& s) {
  // Long runs shrink in few steps; the last step leaves no two blanks together.
  for (std::size_t run : {33u, 8u, 4u, 2u}) CollapseRuns(s, run);
}

void TrimLeft(std::string& s) {
  std::size_t first = s.find_first_not_of(' ');
  s.erase(0, first == std::string::npos ? s.size() : first);
}

void TrimRight(std::string& s) {
  std::size_t last = s.find_last_not_of(' ');
  s.resize(last == std::string::npos ? 0 : last + 1);
}

void NormaliseCommand(std::string& s) {
  // Tabs must go first: the trims and the collapse look for blanks only.
  ReplaceChar(' ', '\t', s);
  TrimRight(s);
  TrimLeft(s);
  CollapseBlanks(s);
  UpperCase(s);
}

void UpperCase(std::string& s) {
  // Only ASCII letters change, whatever the locale; bytes of UTF-8 sequences stay as they are.
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

void LowerCase(std::string& s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

bool ReplaceFirst(const std::string& newText, const std::string& oldText, std::string& text,
                  std::string* scratch) {
  std::size_t at = text.find(oldText);
  // An empty oldText would be found at 0, hence its own test.
  if (oldText.empty() || at == std::string::npos) return false;
  if (newText.size() > oldText.size()) {
    if (scratch == nullptr) Terminate("pgmr err 2846; 2nd nil");
    scratch->assign(text, 0, at);
    scratch->append(newText);
    scratch->append(text, at + oldText.size(), std::string::npos);
    // After the swap scratch holds the old text, not a copy of the result.
    text.swap(*scratch);
    return true;
  }
  text.replace(at, oldText.size(), newText);
  return true;
}

bool ReplaceFirstStr(const std::string& newText, const std::string& oldText, std::string& s) {
  std::size_t at = s.find(oldText);
  if (oldText.empty() || at == std::string::npos) return false;
  if (newText.size() == 1 && oldText.size() == 1) {
    s[at] = newText[0];
    return true;
  }
  // In a full string such a replacement would leave oldText there to be found again. s is
  // overwritten with the message, so a false result does not always mean s is unchanged.
  if (s.size() >= kShortStringMax && newText.size() >= oldText.size() &&
      newText.compare(0, oldText.size(), oldText) == 0) {
    s = "***programmer error***";
    return false;
  }
  s.replace(at, oldText.size(), newText);
  CutTo(s, kShortStringMax);
  return true;
}

void ReplaceChar(char newChar, char oldChar, std::string& text) {
  for (char& c : text) {
    if (c == oldChar) c = newChar;
  }
}

int FindChar(char c, int start, const std::string& s) {
  // A start outside 1 to the length gives -1, the same as no match.
  if (s.empty() || start < 1 || start > static_cast<int>(s.size())) return -1;
  std::size_t at = s.find(c, static_cast<std::size_t>(start - 1));
  return at == std::string::npos ? -1 : static_cast<int>(at) + 1;
}

// Absent is 0 here, not -1 as in FindChar.
int LastPosition(char c, const std::string& s) {
  std::size_t at = s.rfind(c);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

int CountChar(char c, const std::string& s) {
  int count = 0;
  for (char x : s) count += (x == c);
  return count;
}

bool StartsWith(const std::string& prefix, const std::string& s) {
  if (prefix.empty()) return false;
  // Only the first 31 characters of a prefix count; a longer one matches whatever follows them.
  std::string p = prefix.substr(0, 31);
  return s.compare(0, p.size(), p) == 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

std::string Word(const std::string& s, int n) {
  std::string copy = s;
  SqueezeBlanks(copy);
  if (copy.empty() || n < 1) return "";
  std::size_t begin = 0;
  // Each turn steps past one blank: for word 2 of "a b c" begin moves from 0 to 2.
  for (int i = 1; i < n; ++i) {
    begin = copy.find(' ', begin);
    if (begin == std::string::npos) return "";
    ++begin;
  }
  std::size_t end = copy.find(' ', begin);
  return copy.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

int WordCount(const std::string& s) {
  std::string copy = s;
  SqueezeBlanks(copy);
  return copy.empty() ? 0 : CountChar(' ', copy) + 1;
}

int32_t ToNumberOrZero(const std::string& s) {
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= s.size()) return 0;
  int64_t value = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int digit;
    if (IsDigit(c)) {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      // Any other character, even a trailing blank, makes the whole result 0.
      return 0;
    }
    value = value * base + digit;
    // Hexadecimal may use all 32 bits; decimal must fit a signed value.
    int64_t limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 2147483648LL : 2147483647LL);
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value > limit) return 0;
  }
  if (base == 16) {
    // The 32 bits are taken as they stand: "$FFFFFFFF" gives -1, and so does "-$1".
    auto bits = static_cast<uint32_t>(value);
    int32_t v = static_cast<int32_t>(bits);
    return negative ? static_cast<int32_t>(0u - bits) : v;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::string ZeroPad(int16_t value, int width) {
  if (width > 16) width = 16;
  if (width < 0) width = 0;
  std::string digits = std::to_string(value);
  // A number too long for the field gives stars; this also covers width 0, so field is never empty
  // below.
  if (static_cast<int>(digits.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  std::string field = std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
  if (value >= 0) {
    for (char& c : field) {
      if (c != ' ') break;
      c = '0';
    }
    return field;
  }
  if (field[0] != ' ') return field;  // fills the field exactly
  // The sign moves to the front and zeros replace the blanks and the old sign: -5 in width 4 goes
  // from "  -5" to "-005".
  field[0] = '-';
  for (std::size_t i = 1; i < field.size(); ++i) {
    if (field[i] == ' ' || field[i] == '-') {
      field[i] = '0';
    } else {
      break;
    }
  }
  return field;
}

bool SameBytes(const void* a, const void* b, std::size_t n) {
  // Zero bytes never count as the same.
  return n >= 1 && std::memcmp(a, b, n) == 0;
}

void Pause(int tenths) {
  if (tenths < 0) tenths = -tenths;
  std::this_thread::sleep_for(std::chrono::milliseconds(100L * tenths));
}

std::string RightAligned(const std::string& text, std::size_t width) {
  // The size test comes first because the unsigned subtraction would wrap for a longer text.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
