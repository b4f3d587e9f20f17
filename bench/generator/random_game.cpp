#include "random_game.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "games/move_notation.h"
#include "legal_moves.h"
#include "opening_book.h"

namespace {

std::atomic<uint64_t> refusedMoves{0};

std::string_view ChooseOpening(Random& random) {
  int pick = static_cast<int>(random.Below(static_cast<uint64_t>(OpeningWeightTotal())));
  for (const OpeningLine& line : OpeningLines()) {
    if (pick < line.weight) return line.moves;
    pick -= line.weight;
  }
  return {};
}

// The board as a position of the tree: the marker cell of a two-square
// advance is no part of it.
Board WithoutMarker(Board board) {
  for (BoardCell& cell : board.cells) {
    if (cell.marker != 0) cell = BoardCell{};
  }
  return board;
}

[[noreturn]] void Fail(const GameRecord& game, const std::string& what) {
  std::fprintf(stderr, "generator: %s after", what.c_str());
  for (const std::string& move : game.moves) std::fprintf(stderr, " %s", move.c_str());
  std::fprintf(stderr, "\n");
  std::exit(2);
}

// The game being generated, on the generator's board and on the program's model.
class GamePlay {
public:
  GamePlay() {
    model_.GetBoard(false, board_);
    seen_.push_back(board_);
  }

  uint8_t Side() const { return game_.moves.size() % 2 == 0 ? White : Black; }

  // The moves of the side to move, for Find and NextRandomLegal.
  void ListMoves() {
    PseudoMoves(board_, Side(), rights_, pseudo_);
    drawn_ = 0;
  }

  // A legal move of the list not drawn before, each equally likely, or -1
  // when none is left: the list is shuffled only as far as it is drawn.
  int NextRandomLegal(Random& random) {
    while (drawn_ < pseudo_.size()) {
      std::swap(pseudo_[drawn_], pseudo_[drawn_ + random.Below(pseudo_.size() - drawn_)]);
      if (probe_.Legal(board_, Side(), pseudo_[drawn_++])) return static_cast<int>(drawn_ - 1);
    }
    return -1;
  }

  // The legal move of the list with this text, or -1. Only moves to the
  // text's last square (or castling moves) are written out to compare.
  int Find(std::string_view text) {
    const std::size_t digit = text.find_last_of("12345678");
    const bool castling = text.starts_with("O-O");
    if (!castling && (digit == std::string_view::npos || digit == 0)) return -1;
    const int to = castling ? -1 : CellIndex(text[digit - 1] - 'a' + 1, text[digit] - '0');
    for (std::size_t i = 0; i < pseudo_.size(); ++i) {
      const GeneratedMove& move = pseudo_[i];
      if (castling != (move.kind == CastlingKind) || (!castling && move.to != to)) continue;
      if (probe_.Legal(board_, Side(), move) && Text(i) == text) return static_cast<int>(i);
    }
    return -1;
  }

  // Whether the move would bring back a board of this game, with either
  // side to move: real games seldom repeat one, random moves often would,
  // and the loop scan counts every repeated board as a loop.
  bool Repeats(std::size_t index) const {
    const Board after = WithoutMarker(BoardAfter(board_, Side(), pseudo_[index]));
    for (const Board& earlier : seen_) {
      if (std::memcmp(&earlier, &after, sizeof after) == 0) return true;
    }
    return false;
  }

  std::string Text(std::size_t index) { return MoveText(probe_, board_, Side(), rights_, pseudo_, index); }

  // Plays the move on both boards; false, with nothing changed, when the
  // program's model does not accept it.
  bool Play(std::size_t index, const std::string& text) {
    if (!ApplyMoveText(model_, text).played) return false;
    const GeneratedMove move = pseudo_[index];
    const uint8_t side = Side();
    game_.moves.push_back(text);
    board_ = BoardAfter(board_, side, move);
    rights_ = RightsAfter(rights_, move);
    Board modelBoard;
    model_.GetBoard(false, modelBoard);
    if (std::memcmp(&modelBoard, &board_, sizeof board_) != 0) Fail(game_, "the model's board differs");
    seen_.push_back(WithoutMarker(board_));
    return true;
  }

  bool InCheck() { return probe_.Attacked(board_, Side()); }
  GameRecord& Game() { return game_; }

private:
  PositionModel model_;
  CheckProbe probe_;
  Board board_{};
  CastlingRights rights_;
  std::vector<GeneratedMove> pseudo_;
  std::size_t drawn_ = 0;
  std::vector<Board> seen_;  // the positions of the game so far, markers cleared
  GameRecord game_{{}, "*"};
};

// Plays the move; a move the program's model refuses is counted.
bool PlayCounted(GamePlay& play, std::size_t index) {
  if (play.Play(index, play.Text(index))) return true;
  refusedMoves.fetch_add(1, std::memory_order_relaxed);
  return false;
}

}  // namespace

uint64_t Random::Next() {
  // splitmix64
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

GameRecord PlayRandomGame(Random& random, int plies) {
  GamePlay play;
  // Most games follow their line to its end, some leave it early.
  const std::string_view line = ChooseOpening(random);
  const int bookPlies = static_cast<int>(std::count(line.begin(), line.end(), ' ')) + 1;
  const int follow = random.Below(3) == 0 ? 2 + static_cast<int>(random.Below(bookPlies - 1)) : bookPlies;
  std::size_t at = 0;
  for (int ply = 0; ply < follow && ply < plies; ++ply) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    const std::string_view text = line.substr(at, end - at);
    at = end + 1;
    play.ListMoves();
    const int found = play.Find(text);
    if (found < 0) Fail(play.Game(), "the opening move " + std::string(text) + " is not legal");
    if (!play.Play(static_cast<std::size_t>(found), std::string(text))) {
      Fail(play.Game(), "the model refused the opening move " + std::string(text));
    }
  }
  while (true) {
    play.ListMoves();
    int chosen = play.NextRandomLegal(random);
    if (chosen < 0) {
      // Mate or stalemate ends the game with its own result.
      play.Game().result = !play.InCheck() ? "1/2-1/2" : play.Side() == White ? "0-1" : "1-0";
      return play.Game();
    }
    if (static_cast<int>(play.Game().moves.size()) >= plies) break;
    // A move that repeats a position, or that the program cannot read, is
    // passed over; when every legal move is, the game ends there.
    while (chosen >= 0 && (play.Repeats(static_cast<std::size_t>(chosen)) ||
                           !PlayCounted(play, static_cast<std::size_t>(chosen)))) {
      chosen = play.NextRandomLegal(random);
    }
    if (chosen < 0) break;
  }
  const uint64_t outcome = random.Below(100);
  play.Game().result = outcome < 38 ? "1-0" : outcome < 68 ? "0-1" : "1/2-1/2";
  return play.Game();
}

uint64_t RefusedMoves() { return refusedMoves.load(); }
