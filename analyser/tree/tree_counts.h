#pragma once
// What filling the tables counts, and where the game being entered stands:
// the figures the run reports and the analysis reads.
#include <cstdint>

struct TreeCounts {
  int32_t uniquePositions = 0;
  int32_t transitions = 0;
  int32_t uniqueTextMoves = 0;
  int32_t currentPosition = 0;
  int32_t previousPosition = 0;
  uint8_t gameResult = 0;
  bool resultApplies = false;
  bool unknownResultsSeen = false;
};

// The one record of the tables being built.
TreeCounts& Counts();
