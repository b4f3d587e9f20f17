/*
 * Plays the resolved half-move in work_ on the real board, then tests whether the mover's king is
 * safe and the check and mate marks are right. Each changed cell goes through CellLog, so a
 * refusal can put the board back. Ply count, castling state and history change only after those
 * tests have passed.
 */
#include <bit>

#include "position/position_model.h"

namespace {

// The cells a half-move changes, each kept as it was before its first change,
// so that a refused half-move is put back cell by cell.
class CellLog {
public:
  explicit CellLog(Board& board) : board_(board) {}
  // The same cell may be logged twice, as when a piece lands on the marker cell. The reference
  // points into the board itself, so it stays valid across later calls.
  BoardCell& Change(int cell) {
    kept_[count_++] = {static_cast<uint8_t>(cell), board_.cells[cell]};
    return board_.cells[cell];
  }
  int Count() const { return count_; }
  int CellAt(int i) const { return kept_[i].cell; }
  void PutBack() {
    // Going backwards lets the oldest value of a cell logged twice be written last.
    for (int i = count_ - 1; i >= 0; --i) board_.cells[kept_[i].cell] = kept_[i].was;
  }

private:
  struct Kept {
    uint8_t cell;
    BoardCell was;
  };
  Board& board_;
  // Any number of marker cells, then the taken pawn, origin, destination,
  // both rook cells and the passed cell.
  Kept kept_[64 + 6];
  int count_ = 0;
};

}  // namespace

void PositionModel::Execute() {
  MoveRecord& w = work_;
  if (plyCount_ >= kHistorySize) {
    Refuse(HistoryFull);
    return;
  }
  const uint8_t side = w.side;
  const uint8_t opponent = side == White ? Black : White;
  // The step in rank from a pawn's destination back towards its own side.
  const int d = side == White ? -1 : 1;
  CellLog log(board_);
  const uint64_t markersBefore = bits_.markers;

  if (w.pieceKind == Pawn && w.capture != 0 && Cell(w.toFile, w.toRank).marker != 0) {
    // The taken pawn stands beside the origin, not on the destination: for White's exd6 it is on
    // d5, recorded as 4 + 10 * 5 = 54. This must run before the markers are cleared.
    const int takenRank = w.toRank + d;
    BoardCell& taken = log.Change(CellIndex(w.toFile, takenRank));
    taken.kind = NoPiece;
    taken.colour = NoColour;
    w.enPassantCapture = static_cast<uint8_t>(w.toFile + 10 * takenRank);
  }
  // Markers go before the piece lands; clearing afterwards would wipe the colour of a piece that
  // landed on such a cell.
  for (uint64_t rest = bits_.markers; rest != 0; rest &= rest - 1) {
    BoardCell& cell = log.Change(std::countr_zero(rest));
    cell.colour = NoColour;
    cell.marker = 0;
  }
  bits_.markers = 0;
  BoardCell& origin = log.Change(CellIndex(w.fromFile, w.fromRank));
  log.Change(CellIndex(w.toFile, w.toRank)) = origin;
  origin.kind = NoPiece;
  origin.colour = NoColour;
  if (w.pieceKind == CastlingKind) {
    const int rookFrom = w.castling == 1 ? 8 : 1;
    const int rookTo = w.castling == 1 ? 6 : 4;
    BoardCell& rook = log.Change(CellIndex(rookFrom, w.fromRank));
    log.Change(CellIndex(rookTo, w.fromRank)) = rook;
    rook.kind = NoPiece;
    rook.colour = NoColour;
  }
  if (w.pieceKind == Pawn) {
    if (w.toRank - w.fromRank == 2 || w.fromRank - w.toRank == 2) {
      // For e2-e4, d is -1, so the passed square is on rank 2 + 1 = 3, cell 20.
      const int passedCell = CellIndex(w.fromFile, w.fromRank - d);
      BoardCell& passed = log.Change(passedCell);
      passed.colour = side;
      passed.marker = 1;
      bits_.markers = uint64_t{1} << passedCell;
    }
    // No logging is needed, as the destination is already in the log.
    if (w.promotion != 0) Cell(w.toFile, w.toRank).kind = w.promotion;
  }
  // The bits and the packed board must match the cells before the check tests. Refreshing a cell
  // twice does no harm.
  for (int i = 0; i < log.Count(); ++i) Refresh(log.CellAt(i));

  if (InCheck(side, false)) {
    Refuse(KingLeftInCheck);
  } else {
    const bool givesCheck = InCheck(opponent, false);
    if (givesCheck && w.checkMark == 0) {
      Refuse(CheckNotMarked);
    } else if (!givesCheck && w.checkMark != 0) {
      Refuse(CheckMarkedWrongly);
    } else if (w.checkMark != 0) {
      const bool mate = IsMate(opponent);
      if (mate && w.mateMark == 0) Refuse(MateNotMarked);
      if (!mate && w.mateMark != 0) Refuse(MateMarkedWrongly);
    }
  }
  if (w.failed != 0) {
    log.PutBack();
    // Refresh does not touch the marker bits, so they are restored separately.
    for (int i = 0; i < log.Count(); ++i) Refresh(log.CellAt(i));
    bits_.markers = markersBefore;
    return;
  }

  ++plyCount_;
  CastlingState& rights = castling_[side - 1];
  const int home = side == White ? 1 : 8;
  if (w.pieceKind == CastlingKind) {
    rights.castled = 1;
  } else if (w.pieceKind == Rook && rights.castled == 0 && w.fromRank == home) {
    if (w.fromFile == 1) rights.aRookMoved = 1;
    if (w.fromFile == 8) rights.hRookMoved = 1;
  } else if (w.pieceKind == King) {
    rights.kingMoved = 1;
  }
  history_[plyCount_ - 1] = w;
  // A longer record left from earlier play is cut off at this half-move.
  recordedCount_ = plyCount_;
}
