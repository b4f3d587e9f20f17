/*
 * Writes the half-move just played, still in the work area, as standard move text. The model must
 * stand after the move, with before holding the state ahead of it. The model also serves as
 * scratch board for finding a disambiguation, so the record and position are copied first and the
 * position is put back at the end.
 */
#include "position/move_chars.h"
#include "position/standard_notation.h"

namespace {

std::string SquareName(int file, int rank) { return {FileLetter(file), RankDigit(rank)}; }

// Whether moving the piece on from to the destination leaves its own king
// unattacked, tried on the state before the move.
bool LeavesKingSafe(PositionModel& model, const PlayState& before, const Square& from, const MoveRecord& m) {
  PlayState tried = before;
  BoardCell& origin = tried.board.cells[CellIndex(from.file, from.rank)];
  tried.board.cells[CellIndex(m.toFile, m.toRank)] = origin;
  origin = BoardCell{0, 0, 0};
  model.RestoreState(tried);
  return !model.InCheck(m.side, false);
}

// The origin file, rank or square that tells the piece apart from the other
// pieces of its kind that could legally make the same move.
std::string Disambiguation(PositionModel& model, const PlayState& before, const MoveRecord& m, bool capture) {
  std::string bare{PieceLetter(m.pieceKind)};
  if (capture) bare += 'x';
  bare += SquareName(m.toFile, m.toRank);
  // Decode takes the side from the ply count, so the earlier state must be back first.
  model.RestoreState(before);
  // The bare text is tried in the hope of a refusal: only AmbiguousMove yields a list of rivals.
  if (!model.Decode(bare) || model.Resolve() || model.Status() != AmbiguousMove) return "";
  int16_t count = 0;
  CandidateList found;
  model.GetCandidates(count, found);
  bool others = false;
  bool fileShared = false;
  bool rankShared = false;
  for (int i = 0; i < count; ++i) {
    const Square& s = found[i];
    if (s.file == m.fromFile && s.rank == m.fromRank) continue;
    // Resolve counts pinned pieces too; they need no telling apart here.
    if (!LeavesKingSafe(model, before, s, m)) continue;
    others = true;
    fileShared = fileShared || s.file == m.fromFile;
    rankShared = rankShared || s.rank == m.fromRank;
  }
  if (!others) return "";
  // Knights on b1 and f3 give "b" for a move to d2; on g1 and g5 they share the file, so a move to
  // f3 gets "1".
  if (!fileShared) return {FileLetter(m.fromFile)};
  if (!rankShared) return {RankDigit(m.fromRank)};
  return SquareName(m.fromFile, m.fromRank);
}

}  // namespace

std::string StandardMoveText(PositionModel& model, const PlayState& before) {
  const MoveRecord m = model.WorkArea();
  const PlayState after = model.SaveState();
  const uint8_t opponent = m.side == White ? Black : White;
  std::string check;
  // This must come before Disambiguation moves the model to other positions.
  if (model.InCheck(opponent, false)) check = model.IsMate(opponent) ? "#" : "+";

  std::string text;
  if (m.pieceKind == CastlingKind) {
    text = m.castling == 1 ? "O-O" : "O-O-O";
  } else if (m.pieceKind == Pawn) {
    // The change of file shows a capture even en passant, when the destination was empty.
    if (m.fromFile != m.toFile) text = {FileLetter(m.fromFile), 'x'};
    text += SquareName(m.toFile, m.toRank);
    if (m.promotion != 0) text += {'=', PieceLetter(m.promotion)};
  } else {
    const bool capture = before.board.cells[CellIndex(m.toFile, m.toRank)].kind != NoPiece;
    text = PieceLetter(m.pieceKind);
    if (m.pieceKind != King) text += Disambiguation(model, before, m, capture);
    if (capture) text += 'x';
    text += SquareName(m.toFile, m.toRank);
  }
  model.RestoreState(after);
  return text + check;
}
