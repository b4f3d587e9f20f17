#pragma once
// The run-wide state and the settings chosen in the start-up dialogue; the
// tables' counts are tree/tree_counts.h's.
#include <cstdint>
#include <string>

enum RunOption : int16_t { OptionNormal = 1, OptionRemoveAnnotations = 2, OptionLoopScan = 3 };

struct RunSettings {
  int16_t plies = 24;
  int16_t minimumGames = 5;
  int16_t runOption = OptionNormal;
  std::string inputFileName;
  std::string lineFileName = "LinesQ7.txt";
  std::string programDirectory;
  bool fileDropped = false;
};

struct RunState {
  int32_t gamesProcessed = 0;
  int16_t pendingCommand = 0;
  bool lineFileChosen = false;
  bool lineFileKept = false;
};

// The one record of each, shared by the whole run.
RunSettings& Settings();
RunState& State();
