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
// variations; every move followed by its games and their results, counted
// once a game, and the rating. Every kept move is written once: a
// position's moves follow the move by which the table's walk reaches it
// first, and every other move to it is written with a comment that names
// that line. A tree longer than gameBytes is written as several games: its
// largest lines are cut off into games of their own, each set up by its
// FEN, so that no game is longer where the moves of one position allow.
// SCID keeps at most 128 KiB of a game.
constexpr std::size_t kPgnGameBytes = 40000;
ExportCounts WriteTreePgn(std::FILE* out, const std::string& gamesFileName, std::size_t gameBytes = kPgnGameBytes);
// A header row, then one tab-separated row per move kept: the position
// before it as FEN, the move, the games that played it there and their
// results, the mover's mean rating, performance and the mean year; then the
// candidate table's boards, paths and rating. Each position's moves are
// written once, from the first position reached at the fewest plies.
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
// plies of the run from there. The walk goes on along the moves visit
// leaves in the list, moves it adds included.
void VisitKeptPositions(PositionModel& model, int64_t& leftOut,
                        const std::function<void(const KeptPosition&, std::vector<KeptMove>&)>& visit);
// The result of a game whose main line ends in state: "1-0" or "0-1" where
// the side to move is mated there, "*" otherwise.
std::string ResultOfMate(PositionModel& model, const PlayState& state);
// The deepest ply the exports write: the plies of the run, within the
// longest line the browser holds.
int16_t ExportPlies();
