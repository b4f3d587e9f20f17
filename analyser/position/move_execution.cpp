#include "position/position_model.h"

void PositionModel::Execute() {
  MoveRecord& w = work_;
  if (plyCount_ >= kHistorySize) {
    Refuse(HistoryFull);
    return;
  }
  const uint8_t side = w.side;
  const uint8_t opponent = side == White ? Black : White;
  const int d = side == White ? -1 : 1;
  const Board saved = board_;

  if (w.pieceKind == Pawn && w.capture != 0 && Cell(w.toFile, w.toRank).marker != 0) {
    const int takenRank = w.toRank + d;
    BoardCell& taken = Cell(w.toFile, takenRank);
    taken.kind = NoPiece;
    taken.colour = NoColour;
    w.enPassantCapture = static_cast<uint8_t>(w.toFile + 10 * takenRank);
  }
  for (BoardCell& cell : board_.cells) {
    if (cell.marker != 0) {
      cell.colour = NoColour;
      cell.marker = 0;
    }
  }
  BoardCell& origin = Cell(w.fromFile, w.fromRank);
  Cell(w.toFile, w.toRank) = origin;
  origin.kind = NoPiece;
  origin.colour = NoColour;
  if (w.pieceKind == CastlingKind) {
    const int rookFrom = w.castling == 1 ? 8 : 1;
    const int rookTo = w.castling == 1 ? 6 : 4;
    BoardCell& rook = Cell(rookFrom, w.fromRank);
    Cell(rookTo, w.fromRank) = rook;
    rook.kind = NoPiece;
    rook.colour = NoColour;
  }
  if (w.pieceKind == Pawn) {
    if (w.toRank - w.fromRank == 2 || w.fromRank - w.toRank == 2) {
      BoardCell& passed = Cell(w.fromFile, w.fromRank - d);
      passed.colour = side;
      passed.marker = 1;
    }
    if (w.promotion != 0) Cell(w.toFile, w.toRank).kind = w.promotion;
  }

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
    board_ = saved;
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
  recordedCount_ = plyCount_;
}
