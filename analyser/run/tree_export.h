#pragma once
// The analysed tree written out for other programs: as one PGN game with
// nested variations, or as a table of its moves. Both keep the moves that at
// least the minimum number of games reached (the Boards column of the
// candidate table), from the starting position on through kept moves, to
// the plies of the run, and write them as they are found, holding no copy
// of the tree.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "position/position_model.h"
#include "run/candidate_table.h"

struct ExportCounts {
  int64_t moves = 0;    // moves (PGN) or rows (table) written
  int64_t leftOut = 0;  // moves that could not be played where a transposition led
};

// The main line first, by number of games, then the other moves as
// variations; every move followed by its counts as the candidate table shows
// them. A transposition reached twice is written at each place.
ExportCounts WriteTreePgn(std::FILE* out, const std::string& gamesFileName);
// A header row, then one tab-separated row per move kept: the position
// before it as FEN, the move, its games, White wins, draws, Black wins and
// rating. Each position's moves are written once, from the first position
// reached at the fewest plies.
ExportCounts WriteTreeTsv(std::FILE* out);

// A kept move from a position, played on the walk's own model.
struct KeptMove {
  Candidate candidate;
  std::string san;
  PlayState after;
  int32_t quietAfter = 0;  // half-moves since a capture or pawn move
};

// The kept moves of the position with order number node, standing in state,
// most games first (the table order among equals). A move that the model
// cannot play there is counted in leftOut and not returned.
std::vector<KeptMove> KeptMoves(PositionModel& model, int32_t node, const PlayState& state, int32_t quiet,
                                int64_t& leftOut);
// A position whose moves the exports write, as a walk first stands in it.
struct KeptPosition {
  int32_t node = 0;      // order number
  int32_t position = 0;  // position number
  int16_t ply = 0;       // of the moves from it
  PlayState state;
  int32_t quiet = 0;
  int32_t parent = 0;  // the position the walk came from (0 at the start)
  std::string move;    // the move from there, in standard notation
};
// Calls visit once for each position whose moves the exports write, with
// its kept moves: breadth first from the starting position through kept
// moves, so that a position is met first at the fewest plies, and to the
// plies of the run from there.
void VisitKeptPositions(PositionModel& model, int64_t& leftOut,
                        const std::function<void(const KeptPosition&, const std::vector<KeptMove>&)>& visit);
// The deepest ply the exports write: the plies of the run, within the
// longest line the browser holds.
int16_t ExportPlies();
