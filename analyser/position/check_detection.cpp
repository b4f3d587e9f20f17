#include "position/board_geometry.h"
#include "position/position_model.h"
#include "support/error_reports.h"

namespace {

// The diagonal neighbours in the order the checker list takes them.
constexpr int kDiagonalNeighbours[4] = {1, 2, 3, 0};

const BoardCell* CellAt(const Board& board, int file, int rank) {
  return OnBoard(file, rank) ? &board.cells[CellIndex(file, rank)] : nullptr;
}

bool Holds(const BoardCell* cell, uint8_t kind, uint8_t colour) {
  return cell != nullptr && cell->kind == kind && cell->colour == colour;
}

bool HoldsAt(const Board& board, int cell, uint8_t kind, uint8_t colour) {
  return cell >= 0 && Holds(&board.cells[cell], kind, colour);
}

// Whether the first piece on ray direction is a bishop or queen (diagonals)
// or a rook or queen (lines) of side; at is its cell.
bool LinePieceOnRay(const Board& board, uint64_t occupied, int cell, int direction, uint8_t side, int& at) {
  at = FirstPieceOnRay(occupied, cell, direction);
  const uint8_t kind = direction < 4 ? Bishop : Rook;
  return HoldsAt(board, at, kind, side) || HoldsAt(board, at, Queen, side);
}

// Whether a bishop, rook, queen or knight of side could move to the square.
bool PieceReaches(const Board& board, uint64_t occupied, uint8_t side, int file, int rank) {
  const int cell = CellIndex(file, rank);
  int at = -1;
  for (int d = 0; d < kRayCount; ++d) {
    if (LinePieceOnRay(board, occupied, cell, d, side, at)) return true;
  }
  const Reach& knights = kGeometry.knight[cell];
  for (int i = 0; i < knights.count; ++i) {
    if (HoldsAt(board, knights.cells[i], Knight, side)) return true;
  }
  return false;
}

// Whether a piece of side other than the king can take on the square.
bool CanCapture(const Board& board, uint64_t occupied, uint8_t side, int file, int rank) {
  if (PieceReaches(board, occupied, side, file, rank)) return true;
  const int pawnRank = side == White ? rank - 1 : rank + 1;
  return Holds(CellAt(board, file - 1, pawnRank), Pawn, side) ||
         Holds(CellAt(board, file + 1, pawnRank), Pawn, side);
}

// Whether a piece of side other than the king can step onto the empty square.
bool CanBlock(const Board& board, uint64_t occupied, uint8_t side, int file, int rank) {
  if (PieceReaches(board, occupied, side, file, rank)) return true;
  const int back = side == White ? -1 : 1;
  if (Holds(CellAt(board, file, rank + back), Pawn, side)) return true;
  const int doubleStepRank = side == White ? 4 : 5;
  if (rank != doubleStepRank) return false;
  const BoardCell* between = CellAt(board, file, rank + back);
  return between->kind == NoPiece && Holds(CellAt(board, file, rank + 2 * back), Pawn, side);
}

int Towards(int from, int to) { return from < to ? 1 : (from > to ? -1 : 0); }

}  // namespace

inline bool PositionModel::FindKing(uint8_t side, int& cell) {
  const uint64_t kings = Pieces(King, side);
  if (kings == 0) return false;
  const int cached = kingCell_[side - 1];
  // A lone king is where the cache says or where it is put right; of more
  // kings the cached one counts as long as it stands, else the first.
  const bool stands = (kings & (kings - 1)) != 0 && cached >= 0 && (kings >> cached & 1) != 0;
  cell = stands ? cached : std::countr_zero(kings);
  kingCell_[side - 1] = static_cast<int8_t>(cell);
  return true;
}

bool PositionModel::InCheck(uint8_t side, bool listAll) {
  checkerCount_ = 0;
  int k = 0;
  if (!FindKing(side, k)) Reporter().Report("9---Logic Error", 999, 5019);
  const uint8_t attacker = side == White ? Black : White;
  bool attacked = false;
  auto hit = [&](int at) {
    attacked = true;
    if (listAll && checkerCount_ < kCheckerListSize) {
      const Square s = SquareOf(at);
      checkers_[checkerCount_++] = Checker{board_.cells[at].kind, s.file, s.rank};
    }
  };
  const bool stopEarly = !listAll;
  // The bits tell whether a group holds an attacker at all; only then are its
  // cells looked at, in the group's order.
  const uint64_t occupied = Occupied();
  const uint64_t queens = Pieces(Queen, attacker);
  auto rays = [&](int first, uint64_t movers) {
    for (int d = first; d < first + 4; ++d) {
      const uint64_t ray = kGeometry.ray[k][d];
      if ((ray & movers) == 0) continue;
      const int at = Nearest(ray & occupied, d);
      if ((movers >> at & 1) != 0) hit(at);
    }
  };
  const uint64_t diagonalMovers = queens | Pieces(Bishop, attacker);
  if ((kGeometry.diagonalCells[k] & diagonalMovers) != 0) rays(0, diagonalMovers);
  if (attacked && stopEarly) return true;
  const uint64_t lineMovers = queens | Pieces(Rook, attacker);
  if ((kGeometry.lineCells[k] & lineMovers) != 0) rays(4, lineMovers);
  if (attacked && stopEarly) return true;
  const uint64_t pawns = Pieces(Pawn, attacker) & kGeometry.pawnTakers[attacker - 1][k];
  if (((kGeometry.kingCells[k] & Pieces(King, attacker)) | pawns) != 0) {
    for (int d = 4; d < kRayCount; ++d) {
      const int at = Neighbour(k, d);
      if (HoldsAt(board_, at, King, attacker)) hit(at);
    }
    if (attacked && stopEarly) return true;
    const int pawnStep = attacker == White ? -1 : 1;
    for (int d : kDiagonalNeighbours) {
      const int at = Neighbour(k, d);
      if (HoldsAt(board_, at, King, attacker) ||
          (kRays[d].rank == pawnStep && HoldsAt(board_, at, Pawn, attacker))) {
        hit(at);
      }
    }
    if (attacked && stopEarly) return true;
  }
  if ((kGeometry.knightCells[k] & Pieces(Knight, attacker)) != 0) {
    const Reach& knights = kGeometry.knight[k];
    for (int i = 0; i < knights.count; ++i) {
      if (HoldsAt(board_, knights.cells[i], Knight, attacker)) hit(knights.cells[i]);
    }
  }
  return attacked;
}

bool PositionModel::IsMate(uint8_t side) {
  Square king{};
  bool found = false;
  const uint64_t kings = Pieces(King, side);
  if (kings != 0) {
    king = SquareOf(63 - std::countl_zero(kings));  // the last in cell order
    found = true;
  }
  if (!found) Reporter().Report("9---Logic Error", 999, 5040);

  // Flight: play each king step out on the board and put both cells back.
  const int k = CellIndex(king.file, king.rank);
  const Reach& steps = kGeometry.king[k];
  for (int i = 0; i < steps.count; ++i) {
    BoardCell& to = board_.cells[steps.cells[i]];
    if (to.kind != NoPiece && to.colour == side) continue;
    BoardCell& from = board_.cells[k];
    const BoardCell savedTo = to;
    const BoardCell savedFrom = from;
    to = from;
    from.kind = NoPiece;
    from.colour = NoColour;
    Refresh(k);
    Refresh(steps.cells[i]);
    const bool stillAttacked = InCheck(side, false);
    to = savedTo;
    from = savedFrom;
    Refresh(k);
    Refresh(steps.cells[i]);
    if (!stillAttacked) return false;
  }

  InCheck(side, true);
  if (checkerCount_ < 1 || checkerCount_ > kCheckerListSize) Reporter().Report("9---Logic Error", 999, 5050);
  if (checkerCount_ >= 2) return true;
  const Checker checker = checkers_[0];
  if (checker.kind == Knight || checker.kind == Pawn) return !CanCapture(board_, Occupied(), side, checker.file, checker.rank);
  if (checker.kind != Bishop && checker.kind != Rook && checker.kind != Queen) return true;

  const int df = king.file - checker.file;
  const int dr = king.rank - checker.rank;
  if (df != 0 && dr != 0 && df != dr && df != -dr) Reporter().Report("9---Logic Error", 999, 5030);
  if (CanCapture(board_, Occupied(), side, checker.file, checker.rank)) return false;
  const int stepFile = Towards(checker.file, king.file);
  const int stepRank = Towards(checker.rank, king.rank);
  for (int f = checker.file + stepFile, r = checker.rank + stepRank; f != king.file || r != king.rank;
       f += stepFile, r += stepRank) {
    if (CanBlock(board_, Occupied(), side, f, r)) return false;
  }
  return true;
}
