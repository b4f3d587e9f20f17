#pragma once
// The moves a large-mode replay takes of each game, cut while the games are
// read, so that the replay reads no game again: the texts are not kept, and
// reading one anew costs more than replaying it.
#include <cstdint>
#include <string>
#include <vector>

#include "games/game_store.h"
#include "games/move_text.h"

// The work areas of the cutting, one for each thread that reads games.
struct MoveCutting {
  GameEntry game;
  std::string cleaned;
  MoveCells cells;
};

// Appends to out the moves, at most plies, that a reading of the view of
// the game just read (its text, entry's section, the line of its moves at
// movesAt of the view, 0 where the view is read whole) would cut, cleaned as
// that reading cleans them; a game they cannot be cut of keeps the cause.
// The text is lent to the cutting and given back as it was.
void AppendCutMoves(std::string& text, const GameEntry& entry, std::size_t movesAt, int16_t plies,
                    MoveCutting& work, std::string& out);
// The moves cut of game g into the cells, and their number; -1, with the
// cause, for a game they could not be cut of.
int16_t CutMovesOf(const CutMoves& moves, int32_t g, MoveCells& into, LeftOutCause& cause);
// Where the moves of a game begin: in part part of the store, at offset.
uint64_t CutMovesAt(std::size_t part, uint64_t offset);
