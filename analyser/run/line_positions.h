#pragma once
// The positions of the browser's line as the position model plays them, so
// that the moves from the position shown can be named in standard notation
// and typed so.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "position/position_model.h"
#include "run/candidate_table.h"
#include "run/line_text.h"

struct LinePositions {
  PositionModel model;
  // [i]: the position before the move of ply i; none from a move of the line
  // on that the model could not play where the line stood (a move text kept
  // from a game that reached the same board with other castling rights).
  std::array<std::optional<PlayState>, kMaxLinePlies + 2> before;
};

// The line's first position: the starting position.
void StartLinePositions(LinePositions& line);
// Plays the move text chosen at ply from the position before it.
void PlayLineMove(LinePositions& line, int16_t ply, const std::string& moveText);
// The candidate's move from the position before ply in standard notation
// ("Nf3", "O-O", "exd5+"); as written where that cannot be made, and
// "*END*" for the end of a line.
std::string StandardMoveName(LinePositions& line, int16_t ply, const Candidate& c);
