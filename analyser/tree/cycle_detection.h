#pragma once
// Puts all positions in one chain that respects every transition and gives
// each its order number. Repetitions make that impossible: they are found,
// listed, their closing transitions deleted, and the analysis restarts.
#include <cstdint>
#include <vector>

#include "tree/position_table.h"
#include "tree/transition_table.h"

constexpr int kCycleListSize = 400;
constexpr int kMaxAttempts = 1000;
constexpr int kSearchQueueSize = 500;

struct CycleState {
  std::vector<int32_t> list;  // position numbers; 0 closes a repetition
  int32_t count = 0;          // entries added; only the first the limits allow are kept
  bool aborted = false;
  int32_t restarts = 0;  // attempts that ended in a restart
  // The transitions deleted, as they were before: what the games made of
  // the graph is the transitions left and these.
  MappableTable<Transition> deleted;
};

// The one cycle state of the run.
CycleState& Cycles();
void ClearCycleState(CycleState& state);

// Runs attempts until one succeeds, the work area overflows (aborted) or
// kMaxAttempts have failed. count is lowered by the deleted transitions.
// The work areas and the cycle list follow the limits of the positions.
void DetectCycles(CycleState& state, PositionTable& positions, TransitionTable& transitions, int32_t& count);
// The restart lines DetectCycles gave, again, without their pauses: a tree
// reopened tells what its build told.
void RetellRestarts(const CycleState& state);
