#include <algorithm>
#include <cstring>

#include "games/move_text.h"
#include "support/byte_words.h"
#include "support/error_reports.h"
#include "support/text_utils.h"

namespace {

MoveCells dialogueCells;

// The move section as the cutting reads it, from the game text at start: a
// line end after a dot (a run of them included) is left out, so that a move
// number at a line end reads as one with the move on the next line, and
// every other line end reads as a blank. Characters are made ready in ready
// as the cutting reaches them, so that a few plies of a long game read only
// its start.
class SectionText {
public:
  SectionText(const std::string& text, std::size_t start, std::string& ready)
      : text_(text), next_(start), ready_(ready) {
    ready_.clear();
    leftOut_ = LeftOut(text, start);
    size_ = static_cast<int>(text.size() - start) - leftOut_;
  }
  // Writes the half-move of characters [from, to) as read, all of them made
  // ready, into move: its first MoveTextMax characters, read as one word.
  void WriteMove(int from, int to, MoveText& move) const {
    const int length = std::min(to - from, MoveTextMax);
    const uint64_t chars = FirstBytes(LoadWord(ready_.data() + from), length);
    move.length = static_cast<uint8_t>(length);
    std::memcpy(move.chars, &chars, sizeof move.chars);
  }
  // The number of line ends left out, and the length of the text as read.
  int LeftOutCount() const { return leftOut_; }
  int Size() const { return size_; }
  // Character i as read, '\0' past the end.
  char At(int i) {
    if (i < readyCount_) return ready_[i];
    if (i >= size_) return '\0';
    Extend(i);
    return ready_[i];
  }

private:
  // Makes characters ready up to i and a stretch beyond, which the cutting
  // will read next.
  void Extend(int i) {
    constexpr int kStretch = 64;
    const int until = std::min(size_, std::max(i + 1, readyCount_ + kStretch));
    // A word can be read from any character made ready.
    ready_.resize(static_cast<std::size_t>(until) + MoveTextMax);
    char* out = ready_.data();
    const char* in = text_.data() + next_;
    char last = lastKept_;
    int n = readyCount_;
    // Copied a line at a time: a line end is the only character that is not
    // copied as it stands.
    while (n < until) {
      const auto wanted = static_cast<std::size_t>(until - n);
      const char* lineEnd = static_cast<const char*>(std::memchr(in, '\r', wanted));
      const std::size_t run = lineEnd == nullptr ? wanted : static_cast<std::size_t>(lineEnd - in);
      std::memcpy(out + n, in, run);
      if (run > 0) last = in[run - 1];
      in += run;
      n += static_cast<int>(run);
      if (lineEnd == nullptr) break;
      ++in;
      if (last == '.') continue;
      last = '\r';
      out[n++] = ' ';
    }
    next_ = static_cast<std::size_t>(in - text_.data());
    lastKept_ = last;
    readyCount_ = n;
  }

  static int LeftOut(const std::string& text, std::size_t start) {
    int count = 0;
    for (std::size_t at = text.find('\r', start); at != std::string::npos; at = text.find('\r', at + 1)) {
      std::size_t back = at;
      while (back > start && text[back - 1] == '\r') --back;
      if (back > start && text[back - 1] == '.') ++count;
    }
    return count;
  }

  const std::string& text_;
  std::size_t next_;
  std::string& ready_;
  int leftOut_ = 0;
  int size_ = 0;
  int readyCount_ = 0;
  char lastKept_ = '\0';
};

// After the blank at i that ended Black's move: do digits follow up to a dot,
// a blank or the end of the move section?
bool MoveNumberFollows(SectionText& g, int i, int end) {
  if (g.At(i) != ' ') Terminate("Logic (darerozar) 375");
  int k = i + 1;
  while (k < end && IsDigit(g.At(k))) ++k;
  return k == end || g.At(k) == '.' || g.At(k) == ' ';
}

}  // namespace

MoveText MakeMoveText(std::string_view text) {
  MoveText move;
  move.length = static_cast<uint8_t>(std::min<std::size_t>(text.size(), MoveTextMax));
  std::copy_n(text.data(), move.length, move.chars);
  return move;
}

std::string_view TextOf(const MoveText& move) { return {move.chars, move.length}; }

bool operator==(const MoveText& a, const MoveText& b) { return TextOf(a) == TextOf(b); }

const MoveText& ExtractedMove(int16_t n) { return dialogueCells.cells[n - 1]; }

int16_t ExtractMoves(int16_t limit, const GameEntry& game) { return ExtractMoves(limit, game, dialogueCells); }

int16_t ExtractMoves(int16_t limit, const GameEntry& game, MoveCells& into) {
  int16_t inForce = std::min(limit, MaxPlies);
  if (inForce <= 0) return 0;
  SectionText work(game.text, static_cast<std::size_t>(game.moveStart), into.work);
  const int end = std::min(game.moveLength - work.LeftOutCount(), work.Size());

  int16_t n = 0;
  // A move number stands before White's first move, and may stand after
  // each of Black's: it runs to its dot or a blank.
  bool number = true;
  bool black = false;  // the next move is Black's
  for (int i = 0; i <= end; ++i) {
    if (number) {
      while (i <= end && work.At(i) != ' ' && work.At(i) != '.') ++i;
      number = false;
      continue;
    }
    const int from = i;
    while (i != end && work.At(i) != ' ') ++i;
    work.WriteMove(from, i, into.cells[n++]);
    if (n == inForce || i == end) break;
    // A run of separators after a move counts as one: removing a comment that
    // began a line leaves a line end and a blank together.
    while (i < end && work.At(i + 1) == ' ') ++i;
    if (i == end) break;  // nothing but separators up to the result
    number = black && MoveNumberFollows(work, i, end);
    black = !black;
  }
  return n;
}
