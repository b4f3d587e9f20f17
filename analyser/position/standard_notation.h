#pragma once
// Positions and moves in the notation other chess programs read: a move in
// standard algebraic notation and a position as a FEN record.
#include <cstdint>
#include <string>

#include "position/position_model.h"

// The half-move that model has just executed from the state before, in
// standard notation ("Nbd7", "exd6", "e8=Q+", "O-O", "Qxh7#"): the origin
// is named only as far as another legal move of the same kind needs it, and
// the check sign follows the position, not the text. The model is left in
// the position after the move, with its history emptied.
std::string StandardMoveText(PositionModel& model, const PlayState& before);

// The position as FEN: placement, side to move, castling rights as far as
// the castling state and the pieces on their squares allow, the en-passant
// square of the marker cell, the half-moves since a capture or pawn move,
// and the move number.
std::string FenText(const PlayState& state, int32_t quietPlies);
