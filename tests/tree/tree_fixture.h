#pragma once
// Helpers shared by the analysis tests: fresh counts with empty tables,
// a collection loaded from tests/data, and the tables filled from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/game_store.h"
#include "position/position_model.h"
#include "tree/cycle_detection.h"
#include "tree/position_table.h"
#include "tree/rating_table.h"
#include "tree/transition_table.h"
#include "tree/tree_building.h"
#include "tree/tree_counts.h"

inline void StartFreshRun() {
  Counts() = TreeCounts{};
  PreparePositions(Positions());
  PrepareTransitions(Transitions());
  ClearCycleState(Cycles());
  Model().Reset(true);
}

inline std::string DataFile(const std::string& name) { return std::string(QUARNEL_TEST_DATA) + "/" + name; }

// Loads a games file, or a text written to a temporary file.
inline void LoadCollection(const std::string& path) {
  std::string message;
  ASSERT_TRUE(LoadGames(path, message)) << message;
}

inline std::string WriteTempGames(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

// Replays every game and completes the tables; the first fault text, or "".
// entered, when given, counts the games entered whole.
inline std::string BuildTables(int16_t plies, int32_t* entered = nullptr) {
  for (int16_t g = 1; g <= Games().count; ++g) {
    std::string fault = ReplayIntoTables(g, plies);
    if (!fault.empty()) return fault;
    if (entered != nullptr) ++*entered;
  }
  return FinishTables();
}

// The transitions leaving the position with the given order number, in table order.
inline std::vector<Transition> MovesFrom(int16_t order) {
  std::vector<Transition> moves;
  for (int16_t t = 1; t <= Counts().transitions; ++t) {
    if (Transitions().records[t].fromOrder == order) moves.push_back(Transitions().records[t]);
  }
  return moves;
}
