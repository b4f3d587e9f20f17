#pragma once
// The legal moves of a board and their short algebraic text, for the game
// generator. Boards are the position model's own; whether a king is attacked
// is asked of a position model, so the rules of check are the program's.
#include <cstdint>
#include <string>
#include <vector>

#include "position/position_model.h"

// Castling still allowed, by colour (index White or Black) and side.
struct CastlingRights {
  bool kingSide[3] = {false, true, true};
  bool queenSide[3] = {false, true, true};
};

struct GeneratedMove {
  uint8_t from;  // cell index
  uint8_t to;
  uint8_t kind;       // PieceKind of the mover, CastlingKind for castling
  uint8_t promotion;  // kind a pawn becomes, 0 none
  bool capture;       // a piece is taken (en passant included)
  bool enPassant;
};

// The board after move, as the position model would leave it: the marker
// cell of an earlier two-square advance cleared, a new one set.
Board BoardAfter(const Board& board, uint8_t side, const GeneratedMove& move);
CastlingRights RightsAfter(const CastlingRights& rights, const GeneratedMove& move);

// Every move of side that the rules of piece movement allow, own king not
// yet considered.
void PseudoMoves(const Board& board, uint8_t side, const CastlingRights& rights,
                 std::vector<GeneratedMove>& moves);

// Asks a spare model whether side's king is attacked on the board.
class CheckProbe {
public:
  bool Attacked(const Board& board, uint8_t side);
  // Whether move leaves side's king unattacked (and, for castling, the king
  // neither starts in check nor passes an attacked square).
  bool Legal(const Board& board, uint8_t side, const GeneratedMove& move);
  bool HasLegalMove(const Board& board, uint8_t side, const CastlingRights& rights);

private:
  PositionModel model_;
  std::vector<GeneratedMove> scratch_;
};

// The standard text of moves[index], legal on board: origin named only as far
// as another legal move of the same piece kind to the same square needs it,
// "=Q" for a promotion, "+" for check and "#" for mate.
std::string MoveText(CheckProbe& probe, const Board& board, uint8_t side, const CastlingRights& rights,
                     const std::vector<GeneratedMove>& moves, std::size_t index);
