#pragma once
// The caption over the board window's board: the move that led to the
// board shown and the side to move, "12...Nf6, White to move".
#include <cstdint>
#include <string>

// The move that leads to board index (1 to N) as the block carries it;
// empty when the block carries no moves.
std::string BlockMoveText(const uint8_t* block, int16_t index);

// Board 0 gives "Start, White to move"; board i the move of ply i with its
// number, "12.Nf3, Black to move", or its number alone when the block
// carries no moves, "12., Black to move".
std::string BoardCaption(const uint8_t* block, int16_t index);
