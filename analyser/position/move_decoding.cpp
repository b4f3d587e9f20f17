/*
 * Turns up to eight characters of move text into the fields of work_. The first character selects
 * the pawn, piece or castling branch, each of which sets used to the number of characters it took;
 * DecodeSuffix gets what is left. Only the form of the text is judged, without a look at the
 * board, so the origin stays incomplete until Resolve.
 */
#include "position/move_chars.h"
#include "position/position_model.h"

namespace {

uint8_t PieceOfLetter(char c) {
  switch (c) {
    case 'N': return Knight;
    case 'B': return Bishop;
    case 'R': return Rook;
    case 'Q': return Queen;
    case 'K': return King;
    default: return NoPiece;
  }
}

uint8_t PromotionOfLetter(char c) {
  switch (c) {
    case 'N': return Knight;
    case 'B': return Bishop;
    case 'R': return Rook;
    case 'Q': return Queen;
    default: return NoPiece;
  }
}

}  // namespace

bool PositionModel::Decode(std::string_view text) {
  const std::string_view s = text.substr(0, 8);
  const std::size_t n = s.size();
  MoveRecord& w = work_;
  // An even ply count means White is to move, so plyCount_ must already belong to the position in
  // which the text is read.
  w.side = plyCount_ % 2 == 0 ? White : Black;
  w.pieceKind = NoPiece;
  w.fromFile = w.fromRank = w.toFile = w.toRank = 0;
  w.disambiguation = w.capture = w.enPassantCapture = w.promotion = w.castling = 0;
  w.checkMark = w.mateMark = w.failed = 0;
  w.status = NoFault;
  w.annotation[0] = w.annotation[1] = w.annotation[2] = ' ';

  // This also guards the reads of s[1] below.
  if (n <= 1) {
    Refuse(BadNotation);
    return false;
  }
  std::size_t used = 0;
  const char first = s[0];
  if (IsFileLetter(first)) {
    w.pieceKind = Pawn;
    w.fromFile = static_cast<int16_t>(first - 'a' + 1);
    if (s[1] == 'x') {
      if (n < 4) {
        Refuse(BadNotation);
        return false;
      }
      w.capture = 1;
      // Other characters give coordinates off the board, refused later.
      w.toFile = static_cast<int16_t>(s[2] - 'a' + 1);
      w.toRank = static_cast<int16_t>(s[3] - '0');
      used = 4;
    } else {
      // An advance stays on its file; fromRank remains 0 until Resolve finds the pawn.
      w.toFile = w.fromFile;
      w.toRank = static_cast<int16_t>(s[1] - '0');
      used = 2;
    }
  } else if (PieceOfLetter(first) != NoPiece) {
    w.pieceKind = PieceOfLetter(first);
    // p: 1-based position of the last rank digit, the destination rank.
    std::size_t p = 0;
    // Searching from the end skips the signs and finds the destination rank even when an origin
    // rank comes earlier: "R1xe4+" gives p = 5, the '4', not the '1'.
    for (std::size_t i = n; i >= 1 && p == 0; --i) {
      if (IsRankDigit(s[i - 1])) p = i;
    }
    // p is 3 for "Nf3", 4 for "Nbd2" or "Nxd2" and 5 for "Nbxd2". The test of p comes first, so
    // that s[p - 2] is never read with p = 0.
    if (p < 3 || p > 5 || !IsFileLetter(s[p - 2])) {
      Refuse(BadNotation);
      return false;
    }
    w.toRank = static_cast<int16_t>(s[p - 1] - '0');
    w.toFile = static_cast<int16_t>(s[p - 2] - 'a' + 1);
    bool readDisambiguation = false;
    if (p > 3 && s[p - 3] == 'x') {
      w.capture = 1;
      readDisambiguation = p == 5;
    } else if (p == 4) {
      readDisambiguation = true;
    } else if (p == 5) {
      Refuse(BadNotation);  // a full origin square, as in Ng1f3
      return false;
    }
    if (readDisambiguation) {
      if (IsRankDigit(s[1])) {
        w.fromRank = static_cast<int16_t>(s[1] - '0');
        w.disambiguation = 1;
      } else if (IsFileLetter(s[1])) {
        w.fromFile = static_cast<int16_t>(s[1] - 'a' + 1);
        w.disambiguation = 2;
      } else {
        Refuse(BadNotation);
        return false;
      }
    }
    used = p;
  } else if (first == 'O' || first == '0') {
    w.pieceKind = CastlingKind;
    // The long forms first, so "O-O-O" never reads as "O-O" and a suffix.
    const std::string_view head5 = s.substr(0, 5);
    const std::string_view head3 = s.substr(0, 3);
    if (head5 == "O-O-O" || head5 == "0-0-0") {
      w.castling = 2;
      used = 5;
    } else if (head3 == "O-O" || head3 == "0-0") {
      w.castling = 1;
      used = 3;
    } else {
      Refuse(BadNotation);
      return false;
    }
  } else {
    Refuse(BadNotation);
    return false;
  }
  // DecodeSuffix reads its first character at once, so it must not be given an empty suffix.
  if (n > used) DecodeSuffix(s.substr(used));
  return w.failed == 0;
}

// Optional promotion letter, then up to three signs from "+", "!", "?";
// "+" first is a check, "++" a mate.
void PositionModel::DecodeSuffix(std::string_view suffix) {
  MoveRecord& w = work_;
  std::string_view rest = suffix;
  // The letter is taken after any kind of move; Resolve refuses it for pieces other than pawns.
  const uint8_t promotion = PromotionOfLetter(rest[0]);
  if (promotion != NoPiece) {
    w.promotion = promotion;
    rest.remove_prefix(1);
  }
  // Three equal signs are refused, as are four or more. The limit also keeps i within the three
  // characters of annotation.
  if (rest.size() >= 4 || (rest.size() == 3 && rest[0] == rest[1] && rest[1] == rest[2])) {
    Refuse(BadNotation);
    return;
  }
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c != '!' && c != '+' && c != '?') {
      Refuse(BadNotation);
      return;
    }
    w.annotation[i] = c;
    // A plus counts only at the front or directly after a leading plus. "++!" sets both marks,
    // while "!+" and "+!+" are refused, so mateMark never stands without checkMark.
    if (c == '+') {
      if (i == 0) {
        w.checkMark = 1;
      } else if (i == 1 && rest[0] == '+') {
        w.mateMark = 1;
      } else {
        Refuse(BadNotation);
        return;
      }
    }
  }
}
