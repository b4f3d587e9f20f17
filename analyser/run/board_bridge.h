#pragma once
// Shows boards in the Vellix board window: the positions of the browser's
// current line, or every position of one stored game.
#include <cstdint>
#include <string>

// The boards of the line while ply n (n >= 1) is being chosen: the starting
// position, then the positions reached at plies 1 to n - 1, where
// linePositions[i] is the position number reached by lineMoves[i], the move
// of ply i (index 0 of either is not read). The window opens on the last of
// them; its caption names the move that led to the board shown.
void ShowLineBoards(int16_t ply, const int32_t* linePositions, const std::string* lineMoves);

// The boards of game g (1-based) from its starting position through its
// moves, up to 400 half-moves, with the moves as the game writes them; the
// window opens on the final position.
void ShowGameBoards(int32_t game);
