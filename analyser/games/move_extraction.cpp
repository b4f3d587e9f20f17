#include <algorithm>
#include <bit>
#include <cstring>

#include "games/move_text.h"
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
    ready_.resize(static_cast<std::size_t>(until));
    char* out = ready_.data();
    const char* in = text_.data() + next_;
    char last = lastKept_;
    int n = readyCount_;
    while (n < until) {
      const char c = *in++;
      if (c == '\r' && last == '.') continue;
      last = c;
      out[n++] = c == '\r' ? ' ' : c;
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

enum class Expect { MoveNumber, WhiteMove, BlackMove };

// The half-move being cut, its characters gathered in one word as they come
// and written out whole, so that no character is stored twice.
class Token {
public:
  void Add(char c) {
    if (length_ == MoveTextMax) return;
    const int shift = std::endian::native == std::endian::little ? 8 * length_ : 8 * (MoveTextMax - 1 - length_);
    chars_ |= uint64_t{static_cast<uint8_t>(c)} << shift;
    ++length_;
  }
  void Clear() {
    chars_ = 0;
    length_ = 0;
  }
  MoveText Text() const {
    MoveText move;
    move.length = static_cast<uint8_t>(length_);
    std::memcpy(move.chars, &chars_, sizeof move.chars);
    return move;
  }

private:
  static_assert(sizeof(uint64_t) == MoveTextMax);
  uint64_t chars_ = 0;
  int length_ = 0;
};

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
  Expect state = Expect::MoveNumber;
  Token token;
  for (int i = 0; i <= end; ++i) {
    char c = work.At(i);
    if (state == Expect::MoveNumber) {
      if (c == ' ' || c == '.') {
        token.Clear();
        state = Expect::WhiteMove;
      }
      continue;
    }
    if (c != ' ' && i != end) {
      token.Add(c);
      continue;
    }
    into.cells[n++] = token.Text();
    if (n == inForce || i == end) break;
    token.Clear();
    // A run of separators after a move counts as one: removing a comment that
    // began a line leaves a line end and a blank together.
    while (i < end && work.At(i + 1) == ' ') ++i;
    if (i == end) break;  // nothing but separators up to the result
    if (state == Expect::WhiteMove) {
      state = Expect::BlackMove;
    } else {
      state = MoveNumberFollows(work, i, end) ? Expect::MoveNumber : Expect::WhiteMove;
    }
  }
  return n;
}
