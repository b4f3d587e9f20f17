/*
 * Plays a move text on the position model and, when the model refuses it, edits the text until it
 * is accepted or no edit is left. ApplyMoveText tries the text as written, then hands the model's
 * status to RepairMove, which makes one edit for that status and replays through Retry; Retry
 * calls RepairMove again with the new status, so several flaws are mended one after another. A
 * text refused for its notation or square is last rewritten from another form by
 * ReadAlternativeNotation and sent through the same repairs. The model carries the status between
 * these steps, so it must be read before the next attempt.
 */
#include "games/move_notation.h"

#include "games/move_text.h"
#include "position/move_chars.h"
#include "support/error_reports.h"

namespace {

// Working copies of a move text never grow beyond a move text's length.
constexpr std::size_t kWorkingMax = MoveTextMax;

bool IsPromotionLetter(char c) { return c == 'B' || c == 'N' || c == 'Q' || c == 'R'; }

// Text edits on a working copy; positions count from 1.
void Insert(std::string& w, std::size_t position, char c) {
  // The position may be one past the end, which appends. A text already at the limit loses its
  // last character to the insertion.
  w.insert(w.begin() + static_cast<std::ptrdiff_t>(position - 1), c);
  if (w.size() > kWorkingMax) w.resize(kWorkingMax);
}

void Delete(std::string& w, std::size_t position) { w.erase(position - 1, 1); }

bool DeleteFirst(std::string& w, std::string_view part) {
  const std::size_t at = w.find(part);
  if (at == std::string::npos) return false;
  w.erase(at, part.size());
  return true;
}

void ReplaceAll(std::string& w, std::string_view from, std::string_view to) {
  // Each search starts again from the beginning, so overlapping pairs are caught: OOO becomes
  // O-OO, then O-O-O. It ends only because the replacement does not contain the text searched for.
  for (std::size_t at = w.find(from); at != std::string::npos; at = w.find(from)) {
    w.replace(at, from.size(), to);
  }
  if (w.size() > kWorkingMax) w.resize(kWorkingMax);
}

char At(const std::string& w, std::size_t position) {
  // Positions outside the text read as '\0', which lets the callers test characters ahead without
  // checking the length first.
  return position >= 1 && position <= w.size() ? w[position - 1] : '\0';
}

bool PlayAttempt(PositionModel& model, std::string_view text) {
  // Execute runs only after both earlier steps succeed; a refusal by any of the three is read from
  // Failed.
  if (model.Decode(text) && model.Resolve()) model.Execute();
  return !model.Failed();
}

// Forms of notation missing "x", with "#", "ep", "=" or letters o for castling.
bool RepairNotation(std::string& w) {
  const char first = At(w, 1);
  // Castling is exempt from the minimum length, since 00, OO and oo have just two characters.
  if (w.size() < 3 && first != '0' && first != 'O' && first != 'o') return false;
  if (IsFileLetter(first) && IsFileLetter(At(w, 2)) && IsRankDigit(At(w, 3))) {
    Insert(w, 2, 'x');  // ed5: a pawn capture written without "x"
    // The sign stands last but one when a promotion letter ends the text: ed8=Q has become exd8=Q
    // and now becomes exd8Q.
    if (w.size() >= 2 && At(w, w.size() - 1) == '=') Delete(w, w.size() - 1);
  } else if (first == 'o') {
    for (char& c : w) {
      if (c == 'o') c = '0';
    }
    ReplaceAll(w, "00", "0-0");
  } else if (first == '0') {
    ReplaceAll(w, "00", "0-0");
  } else if (first == 'O') {
    ReplaceAll(w, "OO", "O-O");
  } else {
    // All three are removed in one pass, as a text may hold more than one: e8=Q# becomes e8Q. With
    // none of them found nothing has changed, and a replay would be pointless.
    const bool hash = DeleteFirst(w, "#");
    const bool ep = DeleteFirst(w, "ep");
    const bool equals = DeleteFirst(w, "=");
    if (!hash && !ep && !equals) return false;
  }
  return true;
}

bool RepairCaptureMark(std::string& w) {
  // Searched from the right so that the target square is met before an origin square: Ng1f3
  // becomes Ng1xf3. Position 1 is left out, so a bare e4 gets no mark.
  for (int i = static_cast<int>(w.size()) - 1; i >= 2; --i) {
    if (IsFileLetter(At(w, i)) && IsRankDigit(At(w, i + 1))) {
      Insert(w, static_cast<std::size_t>(i), 'x');
      return true;
    }
  }
  return false;
}

void RepairDisambiguation(std::string& w) {
  // One character goes per call, the origin's rank before its file. Ng1f3 becomes Ngf3, and if the
  // model still finds that needless, the next round makes it Nf3.
  if (IsRankDigit(At(w, 3))) {
    Delete(w, 3);
  } else if (IsRankDigit(At(w, 2)) || IsFileLetter(At(w, 2))) {
    Delete(w, 2);
  } else {
    w = "XXX";  // no retry decodes it
  }
}

bool RepairCheckMark(std::string& w) {
  std::size_t square = 0;
  for (std::size_t i = 2; i <= w.size() && square == 0; ++i) {
    if (IsFileLetter(At(w, i - 1)) && At(w, i) >= '1' && At(w, i) <= '9') square = i;
  }
  if (square == 0) {
    if (At(w, 1) != '0' && At(w, 1) != 'O') return false;
    // A castling text that reached the board starts with its 3 or 5 signs.
    const bool queenSide = w.compare(0, 5, "0-0-0") == 0 || w.compare(0, 5, "O-O-O") == 0;
    Insert(w, queenSide ? 6 : 4, '+');
  } else if (square == w.size()) {
    Insert(w, square + 1, '+');
  } else {
    // The mark goes behind a promotion letter: in e8Q the rank digit is at 2, so the sign is
    // inserted at 4, giving e8Q+.
    Insert(w, IsPromotionLetter(At(w, square + 1)) ? square + 2 : square + 1, '+');
  }
  return true;
}

// Plays a repaired text; a refusal is repaired again unless the text no
// longer decodes.
bool Retry(PositionModel& model, const std::string& w) {
  // This ends the chain of repairs when an edit did not help, for instance when RepairNotation
  // left a castling text as it was.
  if (!model.Decode(w)) return false;
  if (model.Resolve()) {
    model.Execute();
    if (!model.Failed()) return true;
  }
  return RepairMove(model, model.Status(), w);
}

enum class AlternativeForm { None, Coordinate, PieceWithOrigin, PawnFileCapture };

// Which alternative form the text has; a separator between the squares is
// dropped on the way.
AlternativeForm RecogniseForm(std::string& w) {
  if (IsFileLetter(At(w, 1)) && IsRankDigit(At(w, 2))) {
    if (IsFileLetter(At(w, 3)) && IsRankDigit(At(w, 4))) return AlternativeForm::Coordinate;
    if (IsFileLetter(At(w, 4)) && IsRankDigit(At(w, 5))) {
      Delete(w, 3);  // the separator of e2-e4 or e4xd5
      return AlternativeForm::Coordinate;
    }
  }
  const std::string_view pieces = "BKNPQR";
  if (w.size() >= 3 && pieces.find(At(w, 1)) != std::string_view::npos && IsFileLetter(At(w, 2)) &&
      IsRankDigit(At(w, 3))) {
    // The last pair tried ends on the last character, and a text under five characters gets no
    // round at all. Thus Nf3+ is not taken for a piece with its origin.
    for (std::size_t i = 4, steps = 0; steps + 4 < w.size(); ++i, ++steps) {
      if (IsFileLetter(At(w, i)) && IsRankDigit(At(w, i + 1))) {
        if (i == 5) Delete(w, 4);  // the separator of Ng1-f3 or Ng1xf3
        return AlternativeForm::PieceWithOrigin;
      }
    }
  }
  if ((w.size() == 2 || w.size() == 3) && IsFileLetter(At(w, 1))) {
    if (w.size() == 3) {
      if (At(w, 2) == 'x' && IsFileLetter(At(w, 3))) {
        // Both exd and ed+ are cut to ed, so that the file comparison below and the caller see a
        // single shape.
        Delete(w, 2);
      } else if (At(w, 3) == '+') {
        Delete(w, 3);
      } else {
        return AlternativeForm::None;
      }
    }
    const int gap = At(w, 2) - At(w, 1);
    if (IsFileLetter(At(w, 2)) && (gap == 1 || gap == -1)) return AlternativeForm::PawnFileCapture;
  }
  return AlternativeForm::None;
}

}  // namespace

bool RepairMove(PositionModel& model, uint8_t status, std::string_view text) {
  // Edits are made on a copy because ApplyMoveText still needs the text as written if the repairs
  // fail.
  std::string w(text.substr(0, kWorkingMax));
  switch (status) {
    case BadNotation:
      if (!RepairNotation(w)) return false;
      break;
    case CaptureNotMarked:
      if (!RepairCaptureMark(w)) return false;
      break;
    case NeedlessDisambiguation:
      RepairDisambiguation(w);
      break;
    case CheckNotMarked:
      if (!RepairCheckMark(w)) return false;
      break;
    case MateNotMarked: {
      const std::size_t plus = w.find('+');
      if (plus == std::string::npos) Reporter().Report("9---Logic Error", 999, 7777);
      // Mate is written with two signs, so a check mark must already be there: Qh7+ becomes Qh7++.
      Insert(w, plus + 1, '+');
      break;
    }
    case MateMarkedWrongly:
      // Some collections write a double check as "++": keep it a check.
      w.erase(w.find("++"), 1);
      break;
    case AmbiguousMove:
      // The candidates are played inside ResolveAmbiguity, so its answer is final and no Retry
      // follows.
      return ResolveAmbiguity(model, w);
    default:
      return false;
  }
  return Retry(model, w);
}

bool ResolveAmbiguity(PositionModel& model, std::string_view text) {
  int16_t count = 0;
  CandidateList candidates{};
  model.GetCandidates(count, candidates);
  if (count != 2) return false;
  // The file tells the two pieces apart unless they share it; then the rank is used. For Nd2 with
  // knights on b1 and f3, Nbd2 is tried first and Nfd2 only if that is refused.
  const bool byFile = candidates[0].file != candidates[1].file;
  for (int i = 0; i < 2; ++i) {
    const char mark = byFile ? FileLetter(candidates[i].file) : RankDigit(candidates[i].rank);
    std::string named(text.substr(0, kWorkingMax));
    Insert(named, 2, mark);
    TryDisambiguated(model, named);
    if (!model.Failed()) return true;
  }
  return false;
}

// Gives no result of its own: the caller asks the model whether it failed. The text must decode
// and resolve, since it names a candidate the model itself listed.
void TryDisambiguated(PositionModel& model, std::string_view text) {
  if (!model.Decode(text) || !model.Resolve()) Reporter().Report("9---Logic", 666, 8324);
  model.Execute();
  // The named piece may give check or mate that the text did not mark.
  const uint8_t status = model.Status();
  if (status == CheckNotMarked || status == MateNotMarked) {
    RepairMove(model, status, text);
  }
}

// On failure the status is that of the last attempt, whereas ApplyMoveText reports the first
// refusal.
MoveOutcome TryMoveText(PositionModel& model, std::string_view text) {
  if (PlayAttempt(model, text)) return {true, 0};
  if (RepairMove(model, model.Status(), text)) return {true, 0};
  return {false, model.Status()};
}

// Returns the rank of the square captured on, not that of the pawn, or 0 when there is none.
// Origins are tried by ascending rank and the first takeable target wins.
int16_t FindCapturingPawn(const Board& board, bool anyPiece, uint8_t colour, char fromFile, char toFile) {
  const int from = fromFile - 'a' + 1;
  const int to = toFile - 'a' + 1;
  const uint8_t highestKind = anyPiece ? Queen : Pawn;
  for (int i = 2; i <= 7; ++i) {
    const BoardCell& origin = board.cells[CellIndex(from, i)];
    if (origin.kind != Pawn || origin.colour != colour) continue;
    for (int j = i - 1; j <= i + 1; j += 2) {
      if (j < 2 || j > 7) continue;
      const BoardCell& target = board.cells[CellIndex(to, j)];
      // Without anyPiece the range narrows to pawns alone. A cell with a marker qualifies in both
      // modes, but its colour must still differ from the pawn's.
      const bool takeable = (target.kind >= Pawn && target.kind <= highestKind) || target.marker != 0;
      if (takeable && target.colour != origin.colour) return static_cast<int16_t>(j);
    }
  }
  return 0;
}

MoveOutcome ReadAlternativeNotation(PositionModel& model, std::string_view text) {
  std::string w(text.substr(0, kWorkingMax));
  const AlternativeForm form = RecogniseForm(w);
  if (form == AlternativeForm::None) return {false, BadNotation};
  // Done before the squares are reworked: e7e8=Q becomes e7e8Q here and, for a pawn, e8Q below.
  DeleteFirst(w, "=");

  std::string withOrigin;
  Board board{};
  if (form == AlternativeForm::Coordinate) {
    model.GetBoard(true, board);
    const BoardCell& origin = board.cells[CellIndex(w[0] - 'a' + 1, w[1] - '0')];
    if (origin.kind == NoPiece) return {false, NoPawnOnOrigin};
    if (origin.kind == Pawn) {
      if (w[2] == w[0]) {
        w.erase(0, 2);  // e2e4 becomes e4
      } else {
        Delete(w, 2);  // e4d5 becomes ed5, repaired to exd5
      }
    } else if (origin.kind == King && (w.compare(0, 4, "e1g1") == 0 || w.compare(0, 4, "e8g8") == 0)) {
      w = "0-0";
    } else if (origin.kind == King && (w.compare(0, 4, "e1c1") == 0 || w.compare(0, 4, "e8c8") == 0)) {
      w = "0-0-0";
    } else {
      Delete(w, 2);  // g1f3 becomes Ngf3, shortened to Nf3 when only one knight fits
      Insert(w, 1, PieceLetter(origin.kind));
    }
  } else if (form == AlternativeForm::PieceWithOrigin) {
    withOrigin = w;
    Delete(w, 3);  // Ng1f3 becomes Ngf3
  } else {
    if (At(w, 2) != 'x') Insert(w, 2, 'x');
    model.GetBoard(false, board);
    const uint8_t side = model.PlyCount() % 2 == 0 ? White : Black;
    // Pawns are looked for first, other pieces only when no pawn can be taken. For exd with the
    // target found on rank 5, the text becomes exd5.
    int16_t rank = FindCapturingPawn(board, false, side, w[0], w[2]);
    if (rank == 0) rank = FindCapturingPawn(board, true, side, w[0], w[2]);
    if (rank == 0) return {false, BadSquare};
    w += RankDigit(rank);
  }

  const MoveOutcome outcome = TryMoveText(model, w);
  // When naming the origin's file fails, the full text kept in withOrigin allows a second try that
  // names its rank instead.
  if (outcome.played || form != AlternativeForm::PieceWithOrigin) return outcome;
  Delete(withOrigin, 2);  // Ng1f3 becomes N1f3
  return TryMoveText(model, withOrigin);
}

MoveOutcome ApplyMoveText(PositionModel& model, std::string_view text) {
  const std::string_view written = text.substr(0, kWorkingMax);
  if (PlayAttempt(model, written)) return {true, 0};
  // Saved now because the retries overwrite the model's status, while the caller is to learn why
  // the text as written was refused. A successful repair returns it too, with played true.
  const uint8_t status = model.Status();
  if (RepairMove(model, status, written)) return {true, status};
  if ((status == BadNotation || status == BadSquare) && ReadAlternativeNotation(model, written).played) {
    return {true, 0};
  }
  return {false, status};
}
