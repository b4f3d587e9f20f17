/*
 * Rebuilds the text of an entry of the history from the fields of its MoveRecord, not from the
 * characters first read. Castling thus comes out with zeros even when it was read with the letter
 * O.
 */
#include "position/move_chars.h"
#include "position/position_model.h"
#include "support/error_reports.h"

namespace {

char PromotionLetter(uint8_t kind) {
  switch (kind) {
    case Queen: return 'Q';
    case Rook: return 'R';
    case Bishop: return 'B';
    default: return 'N';
  }
}

}  // namespace

std::string PositionModel::HalfMoveText(int16_t k) const {
  if (k < 1 || k > recordedCount_) Reporter().Report("9---Logic Error (HalfMove)", k, 5070);
  const MoveRecord& m = history_[k - 1];
  std::string text;
  if (m.pieceKind == Pawn) {
    if (m.capture != 0) {
      text += FileLetter(m.fromFile);
      text += 'x';
    }
    text += FileLetter(m.toFile);
    text += RankDigit(m.toRank);
    if (m.promotion != 0) text += PromotionLetter(m.promotion);
  } else if (m.pieceKind == CastlingKind) {
    text = m.castling == 1 ? "0-0" : "0-0-0";
  } else {
    text += PieceLetter(m.pieceKind);
    if (m.disambiguation == 2) text += FileLetter(m.fromFile);
    if (m.disambiguation == 1) text += RankDigit(m.fromRank);
    if (m.capture != 0) text += 'x';
    text += FileLetter(m.toFile);
    text += RankDigit(m.toRank);
  }
  // The annotation has no terminating null: a blank ends it early, otherwise all three characters
  // are signs.
  for (char sign : m.annotation) {
    if (sign == ' ') break;
    text += sign;
  }
  // The longest forms, such as "Nbxd2" or "exd8Q" with three signs, just fill the eight
  // characters.
  return text.substr(0, 8);
}
