/*
 * Finds chess moves in two stages and writes them as text. The moves the pieces could make are
 * listed first without regard to check; a move is then tested by playing it on a copy of the board
 * and asking the position model whether the mover's king is attacked. The board itself carries the
 * en passant chance, as a marker cell that lasts one half-move, while castling rights travel
 * separately. A move's text needs the whole list the move came from, to tell like pieces apart,
 * and the probe for its check or mate sign.
 */
#include "legal_moves.h"

#include "position/move_chars.h"

namespace {

struct Step {
  int file;
  int rank;
};

constexpr Step kKnightSteps[8] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr Step kKingSteps[8] = {{1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}};
constexpr Step kDiagonals[4] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
constexpr Step kLines[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};

// Cells run from 0 along the ranks: cell 28 is file 28 % 8 + 1 = 5, rank 28 / 8 + 1 = 4, which is
// e4.
int FileOf(int cell) { return cell % 8 + 1; }
int RankOf(int cell) { return cell / 8 + 1; }
uint8_t Opponent(uint8_t side) { return side == White ? Black : White; }

class MoveList {
public:
  // Board and list are held by reference and must outlive this object.
  MoveList(const Board& board, uint8_t side, std::vector<GeneratedMove>& moves)
      : board_(board), side_(side), moves_(moves) {}

  const BoardCell& At(int file, int rank) const { return board_.cells[CellIndex(file, rank)]; }
  bool Empty(int file, int rank) const { return At(file, rank).kind == NoPiece; }
  bool Enemy(int file, int rank) const {
    const BoardCell& cell = At(file, rank);
    // A marker cell has a colour but no piece, so the colour alone would not do.
    return cell.kind != NoPiece && cell.colour == Opponent(side_);
  }

  void Add(int from, int file, int rank, uint8_t kind, uint8_t promotion = 0, bool enPassant = false) {
    // An en passant capture lands on an empty square, so the board alone would not show it as a
    // capture.
    const bool capture = enPassant || !Empty(file, rank);
    moves_.push_back(GeneratedMove{static_cast<uint8_t>(from), static_cast<uint8_t>(CellIndex(file, rank)), kind,
                                   promotion, capture, enPassant});
  }

  void AddPawnMove(int from, int file, int rank, bool enPassant = false) {
    const int lastRank = side_ == White ? 8 : 1;
    if (rank != lastRank) {
      Add(from, file, rank, Pawn, 0, enPassant);
      return;
    }
    // One move for each piece the pawn may become. En passant never ends on the last rank, so its
    // flag is not needed here.
    for (uint8_t promotion : {Queen, Rook, Bishop, Knight}) Add(from, file, rank, Pawn, promotion);
  }

  void PawnMoves(int from) {
    const int f = FileOf(from);
    const int r = RankOf(from);
    const int ahead = side_ == White ? 1 : -1;
    const int startRank = side_ == White ? 2 : 7;
    // Relies on no pawn standing on its last rank, where the square ahead would be off the board.
    if (Empty(f, r + ahead)) {
      AddPawnMove(from, f, r + ahead);
      // Nested because the double step needs both squares empty.
      if (r == startRank && Empty(f, r + 2 * ahead)) Add(from, f, r + 2 * ahead, Pawn);
    }
    for (int df : {-1, 1}) {
      if (!OnBoard(f + df, r + ahead)) continue;
      const BoardCell& target = At(f + df, r + ahead);
      // The marker cell: the square an enemy pawn has just passed over.
      const bool passed = target.kind == NoPiece && target.marker != 0 && target.colour == Opponent(side_);
      if (Enemy(f + df, r + ahead) || passed) AddPawnMove(from, f + df, r + ahead, passed);
    }
  }

  void Steps(int from, uint8_t kind, const Step* steps, int count) {
    for (int i = 0; i < count; ++i) {
      const int f = FileOf(from) + steps[i].file;
      const int r = RankOf(from) + steps[i].rank;
      if (OnBoard(f, r) && (Empty(f, r) || Enemy(f, r))) Add(from, f, r, kind);
    }
  }

  void Rays(int from, uint8_t kind, const Step* steps) {
    for (int i = 0; i < 4; ++i) {
      for (int f = FileOf(from) + steps[i].file, r = RankOf(from) + steps[i].rank; OnBoard(f, r);
           f += steps[i].file, r += steps[i].rank) {
        // An enemy piece is added as a capture before the ray stops at it; an own piece stops it
        // without a move.
        if (Empty(f, r) || Enemy(f, r)) Add(from, f, r, kind);
        if (!Empty(f, r)) break;
      }
    }
  }

  // Looks at rights, pieces and empty squares only; CheckProbe::Legal tests for attacks on the
  // king's way. On the queen's side file 2 must be empty too, since the rook crosses it.
  void Castling(const CastlingRights& rights) {
    const int home = side_ == White ? 1 : 8;
    const BoardCell& king = At(5, home);
    if (king.kind != King || king.colour != side_) return;
    auto rookAt = [&](int file) { return At(file, home).kind == Rook && At(file, home).colour == side_; };
    if (rights.kingSide[side_] && rookAt(8) && Empty(6, home) && Empty(7, home)) {
      Add(CellIndex(5, home), 7, home, CastlingKind);
    }
    if (rights.queenSide[side_] && rookAt(1) && Empty(2, home) && Empty(3, home) && Empty(4, home)) {
      Add(CellIndex(5, home), 3, home, CastlingKind);
    }
  }

private:
  const Board& board_;
  const uint8_t side_;
  std::vector<GeneratedMove>& moves_;
};

}  // namespace

void PseudoMoves(const Board& board, uint8_t side, const CastlingRights& rights,
                 std::vector<GeneratedMove>& moves) {
  moves.clear();
  MoveList list(board, side, moves);
  for (int cell = 0; cell < 64; ++cell) {
    const BoardCell& piece = board.cells[cell];
    if (piece.kind == NoPiece || piece.colour != side) continue;
    switch (piece.kind) {
      case Pawn: list.PawnMoves(cell); break;
      case Knight: list.Steps(cell, Knight, kKnightSteps, 8); break;
      case Bishop: list.Rays(cell, Bishop, kDiagonals); break;
      case Rook: list.Rays(cell, Rook, kLines); break;
      case Queen:
        list.Rays(cell, Queen, kDiagonals);
        list.Rays(cell, Queen, kLines);
        break;
      case King: list.Steps(cell, King, kKingSteps, 8); break;
      default: break;
    }
  }
  list.Castling(rights);
}

Board BoardAfter(const Board& board, uint8_t side, const GeneratedMove& move) {
  Board after = board;
  // The pawn taken is one rank behind the target: White landing on e6 (44) clears e5 (36).
  if (move.enPassant) after.cells[move.to + (side == White ? -8 : 8)] = BoardCell{};
  // Old markers go before a new one is set below, so the chance to take en passant lasts for one
  // reply.
  for (BoardCell& cell : after.cells) {
    if (cell.marker != 0) cell = BoardCell{};
  }
  after.cells[move.to] = after.cells[move.from];
  after.cells[move.from] = BoardCell{};
  if (move.kind == CastlingKind) {
    const bool kingSide = FileOf(move.to) == 7;
    const int rank = RankOf(move.to);
    after.cells[CellIndex(kingSide ? 6 : 4, rank)] = after.cells[CellIndex(kingSide ? 8 : 1, rank)];
    after.cells[CellIndex(kingSide ? 8 : 1, rank)] = BoardCell{};
  }
  if (move.promotion != 0) after.cells[move.to].kind = move.promotion;
  if (move.kind == Pawn && (move.to - move.from == 16 || move.from - move.to == 16)) {
    // From e2 (12) to e4 (28) the marker falls on e3 (20). It bears the mover's colour, which is
    // what PawnMoves looks for in the reply.
    after.cells[(move.from + move.to) / 2] = BoardCell{NoPiece, side, 1};
  }
  return after;
}

CastlingRights RightsAfter(const CastlingRights& rights, const GeneratedMove& move) {
  CastlingRights next = rights;
  // A move from or onto a king's or rook's home square ends the rights it holds.
  for (int cell : {move.from, move.to}) {
    // Both squares are tried for both colours: a rook from h1 (7) taking on h8 (63) ends king-side
    // castling for White and Black alike.
    for (uint8_t colour : {White, Black}) {
      const int home = colour == White ? 0 : 56;
      if (cell == home + 4) next.kingSide[colour] = next.queenSide[colour] = false;
      if (cell == home + 7) next.kingSide[colour] = false;
      if (cell == home) next.queenSide[colour] = false;
    }
  }
  return next;
}

bool CheckProbe::Attacked(const Board& board, uint8_t side) {
  // The model is set up afresh for each question, so the calls do not depend on one another.
  model_.SetPosition(board, side == White ? 0 : 1);
  return model_.InCheck(side, false);
}

bool CheckProbe::Legal(const Board& board, uint8_t side, const GeneratedMove& move) {
  if (move.kind == CastlingKind) {
    if (Attacked(board, side)) return false;
    // The square crossed is tried as a plain king step: from 4 to 6 it is 5, from 4 to 2 it is 3.
    // With the test before and the one at the end, the king's start, passage and landing are all
    // covered.
    const GeneratedMove passing{move.from, static_cast<uint8_t>((move.from + move.to) / 2), King, 0, false, false};
    if (Attacked(BoardAfter(board, side, passing), side)) return false;
  }
  return !Attacked(BoardAfter(board, side, move), side);
}

bool CheckProbe::HasLegalMove(const Board& board, uint8_t side, const CastlingRights& rights) {
  // Overwrites scratch_, which Legal leaves alone while the loop walks it. The walk stops at the
  // first legal move.
  PseudoMoves(board, side, rights, scratch_);
  for (const GeneratedMove& move : scratch_) {
    if (Legal(board, side, move)) return true;
  }
  return false;
}

std::string MoveText(CheckProbe& probe, const Board& board, uint8_t side, const CastlingRights& rights,
                     const std::vector<GeneratedMove>& moves, std::size_t index) {
  // The list must be the one made for this board and side, with index inside it.
  const GeneratedMove& move = moves[index];
  std::string text;
  if (move.kind == CastlingKind) {
    text = FileOf(move.to) == 7 ? "O-O" : "O-O-O";
  } else if (move.kind == Pawn) {
    // A pawn names its file only when it captures, as in "exd5".
    if (move.capture) text += {FileLetter(FileOf(move.from)), 'x'};
  } else {
    text += PieceLetter(move.kind);
    bool shared = false;
    bool sameFile = false;
    bool sameRank = false;
    for (const GeneratedMove& other : moves) {
      if (other.kind != move.kind || other.to != move.to || other.from == move.from) continue;
      // A piece that may not move there, being pinned for example, does not make the text
      // ambiguous.
      if (!probe.Legal(board, side, other)) continue;
      shared = true;
      sameFile = sameFile || FileOf(other.from) == FileOf(move.from);
      sameRank = sameRank || RankOf(other.from) == RankOf(move.from);
    }
    // The file is preferred, then the rank, then both. Rooks on a1 and a5 going to a3 share the
    // file, giving "R1a3"; a queen on h4 going to e1, with others on e4 and h1, shares rank and
    // file and needs "Qh4e1".
    if (shared && (!sameFile || sameRank)) text += FileLetter(FileOf(move.from));
    if (shared && sameFile) text += RankDigit(RankOf(move.from));
    if (move.capture) text += 'x';
  }
  if (move.kind != CastlingKind) text += {FileLetter(FileOf(move.to)), RankDigit(RankOf(move.to))};
  if (move.promotion != 0) text += {'=', PieceLetter(move.promotion)};
  const Board after = BoardAfter(board, side, move);
  const uint8_t opponent = Opponent(side);
  // The reply is sought only when the king is attacked, so a stalemate gets no sign.
  if (probe.Attacked(after, opponent)) {
    text += probe.HasLegalMove(after, opponent, RightsAfter(rights, move)) ? '+' : '#';
  }
  return text;
}
