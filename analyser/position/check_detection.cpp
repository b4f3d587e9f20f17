#include "position/position_model.h"
#include "support/error_reports.h"

namespace {

struct Step {
  int8_t file;
  int8_t rank;
};

constexpr Step kDiagonals[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
constexpr Step kLines[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
constexpr Step kDiagonalNeighbours[4] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
constexpr Step kKnightSteps[8] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr Step kKingSteps[8] = {{1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}};

const BoardCell* CellAt(const Board& board, int file, int rank) {
  return OnBoard(file, rank) ? &board.cells[CellIndex(file, rank)] : nullptr;
}

// The first piece on the ray from (file, rank), or nullptr at the edge.
const BoardCell* FirstPieceOnRay(const Board& board, int file, int rank, const Step& s, Square& at) {
  for (int f = file + s.file, r = rank + s.rank; OnBoard(f, r); f += s.file, r += s.rank) {
    const BoardCell& cell = board.cells[CellIndex(f, r)];
    if (cell.kind != NoPiece) {
      at = Square{static_cast<int16_t>(f), static_cast<int16_t>(r)};
      return &cell;
    }
  }
  return nullptr;
}

bool Holds(const BoardCell* cell, uint8_t kind, uint8_t colour) {
  return cell != nullptr && cell->kind == kind && cell->colour == colour;
}

// Whether a bishop, rook, queen or knight of side could move to the square.
bool PieceReaches(const Board& board, uint8_t side, int file, int rank) {
  Square at{};
  for (const Step& s : kDiagonals) {
    const BoardCell* c = FirstPieceOnRay(board, file, rank, s, at);
    if (Holds(c, Bishop, side) || Holds(c, Queen, side)) return true;
  }
  for (const Step& s : kLines) {
    const BoardCell* c = FirstPieceOnRay(board, file, rank, s, at);
    if (Holds(c, Rook, side) || Holds(c, Queen, side)) return true;
  }
  for (const Step& s : kKnightSteps) {
    if (Holds(CellAt(board, file + s.file, rank + s.rank), Knight, side)) return true;
  }
  return false;
}

// Whether a piece of side other than the king can take on the square.
bool CanCapture(const Board& board, uint8_t side, int file, int rank) {
  if (PieceReaches(board, side, file, rank)) return true;
  const int pawnRank = side == White ? rank - 1 : rank + 1;
  return Holds(CellAt(board, file - 1, pawnRank), Pawn, side) ||
         Holds(CellAt(board, file + 1, pawnRank), Pawn, side);
}

// Whether a piece of side other than the king can step onto the empty square.
bool CanBlock(const Board& board, uint8_t side, int file, int rank) {
  if (PieceReaches(board, side, file, rank)) return true;
  const int back = side == White ? -1 : 1;
  if (Holds(CellAt(board, file, rank + back), Pawn, side)) return true;
  const int doubleStepRank = side == White ? 4 : 5;
  if (rank != doubleStepRank) return false;
  const BoardCell* between = CellAt(board, file, rank + back);
  return between->kind == NoPiece && Holds(CellAt(board, file, rank + 2 * back), Pawn, side);
}

int Towards(int from, int to) { return from < to ? 1 : (from > to ? -1 : 0); }

}  // namespace

bool PositionModel::FindKing(uint8_t side, Square& square) {
  Square cached = kingSquare_[side - 1];
  if (cached.rank != 0) {
    const BoardCell& cell = Cell(cached.file, cached.rank);
    if (cell.kind == King && cell.colour == side) {
      square = cached;
      return true;
    }
  }
  for (int c = 0; c < 64; ++c) {
    const BoardCell& cell = board_.cells[c];
    if (cell.kind == King && cell.colour == side) {
      square = Square{static_cast<int16_t>(c % 8 + 1), static_cast<int16_t>(c / 8 + 1)};
      kingSquare_[side - 1] = square;
      return true;
    }
  }
  return false;
}

bool PositionModel::InCheck(uint8_t side, bool listAll) {
  checkerCount_ = 0;
  Square king{};
  if (!FindKing(side, king)) Reporter().Report("9---Logic Error", 999, 5019);
  const uint8_t attacker = side == White ? Black : White;
  bool attacked = false;
  auto hit = [&](uint8_t kind, int file, int rank) {
    attacked = true;
    if (listAll && checkerCount_ < kCheckerListSize) {
      checkers_[checkerCount_++] = Checker{kind, static_cast<int16_t>(file), static_cast<int16_t>(rank)};
    }
  };
  const bool stopEarly = !listAll;
  Square at{};
  for (const Step& s : kDiagonals) {
    const BoardCell* c = FirstPieceOnRay(board_, king.file, king.rank, s, at);
    if (Holds(c, Bishop, attacker) || Holds(c, Queen, attacker)) hit(c->kind, at.file, at.rank);
  }
  if (attacked && stopEarly) return true;
  for (const Step& s : kLines) {
    const BoardCell* c = FirstPieceOnRay(board_, king.file, king.rank, s, at);
    if (Holds(c, Rook, attacker) || Holds(c, Queen, attacker)) hit(c->kind, at.file, at.rank);
  }
  if (attacked && stopEarly) return true;
  for (const Step& s : kLines) {
    const int f = king.file + s.file;
    const int r = king.rank + s.rank;
    if (Holds(CellAt(board_, f, r), King, attacker)) hit(King, f, r);
  }
  if (attacked && stopEarly) return true;
  const int pawnRank = attacker == White ? king.rank - 1 : king.rank + 1;
  for (const Step& s : kDiagonalNeighbours) {
    const int f = king.file + s.file;
    const int r = king.rank + s.rank;
    const BoardCell* c = CellAt(board_, f, r);
    if (Holds(c, King, attacker) || (r == pawnRank && Holds(c, Pawn, attacker))) hit(c->kind, f, r);
  }
  if (attacked && stopEarly) return true;
  for (const Step& s : kKnightSteps) {
    const int f = king.file + s.file;
    const int r = king.rank + s.rank;
    if (Holds(CellAt(board_, f, r), Knight, attacker)) hit(Knight, f, r);
  }
  return attacked;
}

bool PositionModel::IsMate(uint8_t side) {
  Square king{};
  bool found = false;
  for (int c = 0; c < 64; ++c) {
    const BoardCell& cell = board_.cells[c];
    if (cell.kind == King && cell.colour == side) {
      king = Square{static_cast<int16_t>(c % 8 + 1), static_cast<int16_t>(c / 8 + 1)};
      found = true;
    }
  }
  if (!found) Reporter().Report("9---Logic Error", 999, 5040);

  // Flight: play each king step out on the board and put both cells back.
  for (const Step& s : kKingSteps) {
    const int f = king.file + s.file;
    const int r = king.rank + s.rank;
    if (!OnBoard(f, r)) continue;
    BoardCell& to = Cell(f, r);
    if (to.kind != NoPiece && to.colour == side) continue;
    BoardCell& from = Cell(king.file, king.rank);
    const BoardCell savedTo = to;
    const BoardCell savedFrom = from;
    to = from;
    from.kind = NoPiece;
    from.colour = NoColour;
    const bool stillAttacked = InCheck(side, false);
    to = savedTo;
    from = savedFrom;
    if (!stillAttacked) return false;
  }

  InCheck(side, true);
  if (checkerCount_ < 1 || checkerCount_ > kCheckerListSize) Reporter().Report("9---Logic Error", 999, 5050);
  if (checkerCount_ >= 2) return true;
  const Checker checker = checkers_[0];
  if (checker.kind == Knight || checker.kind == Pawn) return !CanCapture(board_, side, checker.file, checker.rank);
  if (checker.kind != Bishop && checker.kind != Rook && checker.kind != Queen) return true;

  const int df = king.file - checker.file;
  const int dr = king.rank - checker.rank;
  if (df != 0 && dr != 0 && df != dr && df != -dr) Reporter().Report("9---Logic Error", 999, 5030);
  if (CanCapture(board_, side, checker.file, checker.rank)) return false;
  const int stepFile = Towards(checker.file, king.file);
  const int stepRank = Towards(checker.rank, king.rank);
  for (int f = checker.file + stepFile, r = checker.rank + stepRank; f != king.file || r != king.rank;
       f += stepFile, r += stepRank) {
    if (CanBlock(board_, side, f, r)) return false;
  }
  return true;
}
