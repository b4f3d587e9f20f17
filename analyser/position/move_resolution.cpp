/*
 * Finds the origin of the decoded half-move by searching backwards from its destination. Resolve
 * sends each kind to its own method; knights and line pieces collect candidates, and
 * EvaluateCandidates picks one with the help of the disambiguation. The origin ends up in work_,
 * ready for Execute. Whether the move exposes the mover's king is left to Execute, except that
 * castling tests the king's squares here.
 */
#include <cstdlib>

#include "position/board_geometry.h"
#include "position/position_model.h"
#include "support/error_reports.h"

namespace {

int PawnDirection(uint8_t side) { return side == White ? -1 : 1; }

}  // namespace

bool PositionModel::Resolve() {
  MoveRecord& w = work_;
  // Cell does no range check, so coordinates off the board must stop here. Castling is exempt
  // because its destination is only filled in later.
  if (w.pieceKind != CastlingKind && !OnBoard(w.toFile, w.toRank)) {
    Refuse(BadSquare);
    return false;
  }
  if (w.promotion != 0 && w.pieceKind != Pawn) {
    Refuse(PromotionByNonPawn);
    return false;
  }
  switch (w.pieceKind) {
    case Pawn: ResolvePawn(); break;
    case Knight: ResolveKnight(); break;
    case Bishop:
    case Rook:
    case Queen: ResolveLinePiece(); break;
    case King: ResolveKing(); break;
    case CastlingKind: ResolveCastling(); break;
    default: Reporter().Report("9---Logic Error", 999, 5060);
  }
  return w.failed == 0;
}

void PositionModel::ResolvePawn() {
  if (work_.fromFile < 1 || work_.fromFile > 8) {
    Refuse(BadSquare);
    return;
  }
  if (work_.capture != 0) {
    ResolvePawnCapture();
  } else {
    ResolvePawnAdvance();
  }
}

// Looks one rank back from the destination, then two. A pawn directly behind is taken as the
// mover; only an empty square there leads on to the two-square advance.
void PositionModel::ResolvePawnAdvance() {
  MoveRecord& w = work_;
  const int d = PawnDirection(w.side);
  const int f = w.toFile;
  const int r = w.toRank;
  const bool lastRank = r == 1 || r == 8;
  if (lastRank && w.promotion == 0) Refuse(PromotionMissing);
  if (!lastRank && w.promotion != 0) Refuse(PromotionNotAllowed);
  if (Cell(f, r).kind != NoPiece) {
    Refuse(PawnTargetOccupied);
    return;
  }
  const int r1 = r + d;
  // A White pawn sent to rank 1 or a Black one to rank 8 has no rank behind it, and Cell must not
  // be asked for one.
  if (r1 == 0 || r1 == 9) {
    Refuse(BadSquare);
    return;
  }
  const BoardCell& behind = Cell(f, r1);
  if (behind.kind == Pawn && behind.colour == w.side) {
    w.fromRank = static_cast<int16_t>(r1);
    return;
  }
  if (behind.kind != NoPiece) {
    Refuse(PathBlocked);
    return;
  }
  const int r2 = r + 2 * d;
  // White's e4 gives r2 = 4 - 2 = 2 and passes, while e5 gives 3 and is refused. The test also
  // keeps r2 on the board for the lookup below.
  if (r2 != (w.side == White ? 2 : 7)) {
    Refuse(NoPawnBehind);
    return;
  }
  const BoardCell& origin = Cell(w.fromFile, r2);
  if (origin.kind != Pawn || origin.colour != w.side) {
    Refuse(NoPawnOnOrigin);
    return;
  }
  w.fromRank = static_cast<int16_t>(r2);
}

void PositionModel::ResolvePawnCapture() {
  MoveRecord& w = work_;
  const int f = w.toFile;
  const int r = w.toRank;
  const BoardCell& target = Cell(f, r);
  if (target.kind == NoPiece) {
    // Only the square an enemy pawn has just passed over may be taken empty.
    if (target.marker == 0 || target.colour == w.side) {
      Refuse(CaptureOnEmpty);
      return;
    }
  } else if (target.colour == w.side) {
    Refuse(OwnPieceOnTarget);
    return;
  }
  // For White's exd5 the pawn must stand on e4: the file comes from the text, the rank is one back
  // from the target.
  w.fromRank = static_cast<int16_t>(r + PawnDirection(w.side));
  // OnBoard comes first so that Cell is not indexed with rank 0 or 9.
  if (!OnBoard(w.fromFile, w.fromRank) || Cell(w.fromFile, w.fromRank).kind != Pawn ||
      Cell(w.fromFile, w.fromRank).colour != w.side) {
    Refuse(NoPawnOnOrigin);
  }
  if (std::abs(w.fromFile - f) != 1) Refuse(NoPieceCanMove);
  const bool lastRank = r == 1 || r == 8;
  if (lastRank && w.promotion == 0) Refuse(PromotionMissing);
  if (!lastRank && w.promotion != 0) Refuse(PromotionNotAllowed);
}

// The destination must suit the capture mark; true when it refused the move.
bool PositionModel::DestinationRefused() {
  const MoveRecord& w = work_;
  const BoardCell& target = Cell(w.toFile, w.toRank);
  if (w.capture != 0) {
    // The marker cell has kind 0, so pieces other than pawns cannot capture on it.
    if (target.kind == NoPiece) {
      Refuse(CaptureOnEmpty);
    } else if (target.colour == w.side) {
      Refuse(OwnPieceOnTarget);
    }
  } else if (target.kind != NoPiece) {
    Refuse(target.colour == w.side ? OwnPieceOnTarget : CaptureNotMarked);
  }
  return w.failed != 0;
}

void PositionModel::ResolveKnight() {
  if (DestinationRefused()) return;
  const MoveRecord& w = work_;
  CandidateList found{};
  int16_t count = 0;
  // Knight steps work both ways: the squares reached from the destination are those a knight could
  // come from.
  const Reach& steps = kGeometry.knight[CellIndex(w.toFile, w.toRank)];
  for (int i = 0; i < steps.count; ++i) {
    const BoardCell& cell = board_.cells[steps.cells[i]];
    if (cell.kind == Knight && cell.colour == w.side) found[count++] = SquareOf(steps.cells[i]);
  }
  EvaluateCandidates(count, found, NoPieceCanMove);
}

// Walks outwards from the destination along each ray the piece can use. The first occupied cell
// decides: a piece of the right kind and colour is a candidate, anything else blocks the ray.
void PositionModel::ResolveLinePiece() {
  if (DestinationRefused()) return;
  const MoveRecord& w = work_;
  const uint8_t kind = w.pieceKind;
  CandidateList found{};
  int16_t count = 0;
  bool hidden = false;
  const int to = CellIndex(w.toFile, w.toRank);
  const uint64_t searchedCells = Pieces(kind, w.side);
  auto walk = [&](int direction) {
    if ((kGeometry.ray[to][direction] & searchedCells) == 0) return;  // nothing to find or hide
    bool blocked = false;
    for (uint64_t on = kGeometry.ray[to][direction] & Occupied(); on != 0;) {
      const int at = Nearest(on, direction);
      // Taking the cell out of the set moves the walk on to the next occupied one and ends the
      // loop when none is left.
      on &= ~(uint64_t{1} << at);
      const BoardCell& cell = board_.cells[at];
      const bool searched = cell.kind == kind && cell.colour == w.side;
      if (blocked) {
        // With a rook on a1 and a knight on c1, "Re1" meets the knight first and then the rook. No
        // candidate results, but hidden turns the refusal into PathBlocked.
        hidden = hidden || searched;
      } else if (searched) {
        found[count++] = SquareOf(at);
        return;
      } else {
        blocked = true;  // look on: a piece of the kind behind it is hidden
      }
    }
  };
  // A bishop uses directions 0 to 3, a rook those from 4 on, and a queen all of them.
  const int first = kind == Rook ? 4 : 0;  // the diagonals come first
  const int last = kind == Bishop ? 4 : kRayCount;
  for (int d = first; d < last; ++d) walk(d);
  EvaluateCandidates(count, found, hidden ? PathBlocked : NoPieceCanMove);
}

// Looks only at the squares next to the destination. A side has one king, so any origin given in
// the text is refused as needless.
void PositionModel::ResolveKing() {
  if (DestinationRefused()) return;
  MoveRecord& w = work_;
  bool found = false;
  const Reach& steps = kGeometry.king[CellIndex(w.toFile, w.toRank)];
  for (int i = 0; i < steps.count; ++i) {
    const BoardCell& cell = board_.cells[steps.cells[i]];
    if (cell.kind == King && cell.colour == w.side) {
      const Square from = SquareOf(steps.cells[i]);
      w.fromFile = from.file;
      w.fromRank = from.rank;
      found = true;
      break;
    }
  }
  if (w.disambiguation != 0) {
    Refuse(NeedlessDisambiguation);
  } else if (!found) {
    Refuse(NoPieceCanMove);
  }
}

// Candidates are counted by movement alone, so a pinned piece still makes a move ambiguous. The
// reason passed in none is used when the list is empty.
void PositionModel::EvaluateCandidates(int16_t count, const CandidateList& found, MoveStatus none) {
  MoveRecord& w = work_;
  if (count == 0) {
    Refuse(none);
    return;
  }
  if (count == 1) {
    const bool given = w.disambiguation != 0;
    w.fromFile = found[0].file;
    w.fromRank = found[0].rank;
    if (given) Refuse(NeedlessDisambiguation);
    return;
  }
  if (w.disambiguation == 0) {
    Refuse(AmbiguousMove);
    // Kept for GetCandidates, which StandardMoveText uses to work out a disambiguation.
    candidateCount_ = count;
    for (int i = 0; i < count; ++i) candidates_[i] = found[i];
    return;
  }
  const bool byFile = w.disambiguation == 2;
  auto coordinate = [byFile](const Square& sq) { return byFile ? sq.file : sq.rank; };
  // Knights on b1 and f3 differ in file, so "Nbd2" picks b1. If any two candidates share the given
  // coordinate, the text is refused, even when it names a third one.
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (coordinate(found[i]) == coordinate(found[j])) {
        Refuse(DisambiguationShared);
        return;
      }
    }
  }
  // Until the origin is found, fromFile or fromRank still holds what the text gave.
  const int16_t given = byFile ? w.fromFile : w.fromRank;
  for (int i = 0; i < count; ++i) {
    if (coordinate(found[i]) == given) {
      w.fromFile = found[i].file;
      w.fromRank = found[i].rank;
      return;
    }
  }
  Refuse(BadSquare);
}

// Fills in the king's origin and destination, which the text does not name, and tests rights,
// empty squares and attacks in that order. The rook's move is left to Execute.
void PositionModel::ResolveCastling() {
  MoveRecord& w = work_;
  const CastlingState& rights = castling_[w.side - 1];
  const int home = w.side == White ? 1 : 8;
  if (rights.castled != 0 || rights.kingMoved != 0) {
    Refuse(CastlingRightLost);
    return;
  }
  w.fromFile = 5;
  w.fromRank = static_cast<int16_t>(home);
  w.toRank = static_cast<int16_t>(home);
  const bool kingSide = w.castling == 1;
  if (kingSide ? rights.hRookMoved != 0 : rights.aRookMoved != 0) {
    Refuse(CastlingRightLost);
    return;
  }
  w.toFile = kingSide ? 7 : 3;
  // On the queen side the b-file square must be empty too, although the king does not cross it and
  // no attack on it is tested.
  const bool occupied = kingSide
      ? Cell(6, home).kind != NoPiece || Cell(7, home).kind != NoPiece
      : Cell(2, home).kind != NoPiece || Cell(3, home).kind != NoPiece || Cell(4, home).kind != NoPiece;
  if (occupied) {
    Refuse(CastlingPathOccupied);
    return;
  }
  if (InCheck(w.side, false)) {
    Refuse(KingLeftInCheck);
    return;
  }
  // Stand the king on each square it crosses and lands on.
  const int passed = kingSide ? 6 : 4;
  const int files[3] = {5, passed, w.toFile};
  BoardCell kept[3];
  for (int i = 0; i < 3; ++i) kept[i] = Cell(files[i], home);
  // Each write is followed by Refresh, so the cell bits and the packed board stay in step with the
  // trial placements.
  auto place = [&](int file, BoardCell cell) {
    Cell(file, home) = cell;
    Refresh(CellIndex(file, home));
  };
  // The king leaves its square first; left there, it would be on the board twice and could shield
  // the next square from a line piece.
  place(5, BoardCell{0, 0, 0});
  place(passed, BoardCell{King, w.side, 0});
  if (InCheck(w.side, false)) {
    Refuse(CastlingThroughCheck);
  } else {
    place(passed, BoardCell{0, 0, 0});
    place(w.toFile, BoardCell{King, w.side, 0});
    if (InCheck(w.side, false)) Refuse(CastlingThroughCheck);
  }
  // Runs after a refusal as well, so the three cells return to their kept contents either way.
  for (int i = 0; i < 3; ++i) place(files[i], kept[i]);
}
