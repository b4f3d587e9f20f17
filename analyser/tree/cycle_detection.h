#pragma once
// Puts all positions in one chain that respects every transition and gives
// each its order number. Repetitions make that impossible: they are found,
// listed, their closing transitions deleted, and the analysis restarts.
#include <cstdint>

#include "tree/position_table.h"
#include "tree/transition_table.h"

constexpr int kCycleListSize = 400;
constexpr int kMaxAttempts = 1000;
constexpr int kSearchQueueSize = 500;

struct CycleState {
  int16_t list[kCycleListSize] = {};  // position numbers; 0 closes a repetition
  int16_t count = 0;                  // entries added; only the first kCycleListSize are kept
  bool aborted = false;
};

// The one cycle state of the run.
CycleState& Cycles();
void ClearCycleState(CycleState& state);

// Runs attempts until one succeeds, the work area overflows (aborted) or
// kMaxAttempts have failed. count is lowered by the deleted transitions.
void DetectCycles(CycleState& state, PositionTable& positions, TransitionTable& transitions, int16_t& count);
