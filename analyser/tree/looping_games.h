#pragma once
// The two reports about games that repeat a position: the list of the
// repetitions that cycle handling broke, and the scan of run option l that
// replays every game on its own and names the ply after which a position
// recurs.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "position/position_model.h"
#include "tree/cycle_detection.h"
#include "tree/position_table.h"

// A game replayed for the scan is compared over at most this many plies.
constexpr int kScanBoards = 340;
constexpr int kScanCopySize = 7000;

struct ScanWork {
  int16_t plyLimit = 0;
  std::string moveCopy;
  std::array<uint16_t, kHistorySize + 1> codes{};  // position code after ply i, at i
  std::vector<Board> boards;                       // board after ply i, at i, marker cleared
  int16_t plies = 0;                               // plies replayed
  std::string errorText;
  bool found = false;
};

// Prints the first game of every position in the cycle list, "/" after each
// repetition. Leaves the count at most the cycle list of the limits.
void ListRepeatingPositions(CycleState& state, PositionTable& positions);

// Replays game g (from 1) into work.codes and work.boards; false with
// work.errorText set when a move cannot be played.
bool ReplayForScan(ScanWork& work, int g);
// The move text of one token of a move section, or empty when it has none.
std::string ScanMoveText(const std::string& token);

// The whole of run option l: scans every game, prints what it found and
// waits for Enter.
void ScanGamesForLoops(int16_t plyLimit);
