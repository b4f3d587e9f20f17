#pragma once
// Fills the analysis tables from the games: every position each game passes
// through up to the ply limit, every move between them, the game's result at
// its last replayed position; then the end marker, the index, the end
// transitions and the sort. A returned text is why the run cannot go on
// (empty when all went well).
#include <cstdint>
#include <string>

// Replays game g (from 1) on a position model of its own and enters it.
std::string ReplayIntoTables(int32_t g, int16_t plies);
// End-marker position, position index, end transitions, sort by numbers;
// the hash indexes are given back as soon as they have served.
std::string FinishTables();
