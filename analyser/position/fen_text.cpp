/*
 * Writes a saved play state as a FEN string. FenText joins the six fields with blanks: placement,
 * side to move, castling rights, en passant square, quiet plies and move number. All but the quiet
 * plies, which the caller supplies, are derived from the PlayState, and nothing is changed in it.
 */
#include "position/move_chars.h"
#include "position/standard_notation.h"

namespace {

char PieceChar(const BoardCell& cell) {
  char letter = cell.kind == Pawn ? 'P' : PieceLetter(cell.kind);
  // Black's letters are shifted to lower case, 'N' to 'n'. Callers pass occupied cells only.
  return cell.colour == Black ? static_cast<char>(letter - 'A' + 'a') : letter;
}

std::string Placement(const Board& board) {
  std::string text;
  // FEN lists rank 8 first and each rank from the a-file. A rank holding only a white pawn on the
  // e-file becomes "4P3": the run of empty cells is written before the piece and again at the
  // edge.
  for (int rank = 8; rank >= 1; --rank) {
    int empty = 0;
    for (int file = 1; file <= 8; ++file) {
      const BoardCell& cell = board.cells[CellIndex(file, rank)];
      if (cell.kind == NoPiece) {
        ++empty;
        continue;
      }
      if (empty > 0) text += static_cast<char>('0' + empty);
      empty = 0;
      text += PieceChar(cell);
    }
    if (empty > 0) text += static_cast<char>('0' + empty);
    if (rank > 1) text += '/';
  }
  return text;
}

bool Holds(const Board& board, int file, int rank, uint8_t kind, uint8_t colour) {
  const BoardCell& cell = board.cells[CellIndex(file, rank)];
  return cell.kind == kind && cell.colour == colour;
}

// A right needs the king and that rook unmoved, standing on their squares.
std::string CastlingRights(const PlayState& state) {
  std::string rights;
  for (uint8_t side : {White, Black}) {
    const CastlingState& c = state.castling[side - 1];
    const int home = side == White ? 1 : 8;
    if (c.castled != 0 || c.kingMoved != 0 || !Holds(state.board, 5, home, King, side)) continue;
    const bool kingSide = c.hRookMoved == 0 && Holds(state.board, 8, home, Rook, side);
    const bool queenSide = c.aRookMoved == 0 && Holds(state.board, 1, home, Rook, side);
    if (kingSide) rights += side == White ? 'K' : 'k';
    if (queenSide) rights += side == White ? 'Q' : 'q';
  }
  return rights.empty() ? "-" : rights;
}

std::string EnPassantSquare(const Board& board) {
  for (int c = 0; c < 64; ++c) {
    // The first marked cell wins: c = 20 gives file 5 and rank 3, "e3".
    if (board.cells[c].marker != 0) return {FileLetter(c % 8 + 1), RankDigit(c / 8 + 1)};
  }
  return "-";
}

}  // namespace

std::string FenText(const PlayState& state, int32_t quietPlies) {
  std::string fen = Placement(state.board);
  fen += state.plyCount % 2 == 0 ? " w " : " b ";
  fen += CastlingRights(state) + ' ' + EnPassantSquare(state.board);
  // Two plies make one move: with plyCount 3 Black is to move and the number is 3 / 2 + 1 = 2.
  fen += ' ' + std::to_string(quietPlies) + ' ' + std::to_string(state.plyCount / 2 + 1);
  return fen;
}
