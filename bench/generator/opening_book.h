#pragma once
// Main lines of well-known openings, weighted roughly by how often they are
// played, so that generated games share their first moves as real ones do.
#include <span>
#include <string_view>

struct OpeningLine {
  int weight;
  std::string_view moves;  // standard move texts separated by blanks
};

// The lines, and the sum of their weights.
std::span<const OpeningLine> OpeningLines();
int OpeningWeightTotal();
