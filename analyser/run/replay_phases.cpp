#include <string>

#include "games/game_store.h"
#include "position/position_model.h"
#include "run/console_window.h"
#include "run/exit_codes.h"
#include "run/incomplete_report.h"
#include "run/prompt_helpers.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "support/command_line.h"
#include "tree/cycle_detection.h"
#include "tree/looping_games.h"
#include "tree/position_table.h"
#include "tree/rating_table.h"
#include "tree/transition_table.h"
#include "tree/tree_building.h"

void PrepareTables() {
  PreparePositions(Positions());
  PrepareTransitions(Transitions());
}

static void Check(const std::string& reason) {
  if (!reason.empty()) ReportIncomplete(reason);
}

void ReplayGames() {
  RunState& state = State();
  EndLine();
  WriteText(" ");
  for (int32_t g = 1; g <= Games().count; ++g) {
    Check(ReplayIntoTables(g, Settings().plies));
    state.gamesProcessed = state.gamesProcessed + 1;
    if (state.gamesProcessed % 10 == 0) {
      WriteText(".");
      FlushConsole();
    }
  }
  if (state.unknownResultsSeen) {
    Beep();
    EndLine();
    WriteText(" Some games had unknown results (*). They were tallied as draws.");
    EndLine();
  }
  EndLine();
}

void CompleteTables() { Check(FinishTables()); }

static void WriteSummaryLine(const char* label, int64_t value) {
  WriteText(label);
  WriteInt(value, 5);
  EndLine();
}

void PrintSummary() {
  const RunState& state = State();
  EndLine();
  WriteSummaryLine(" Number of Games        : ", Games().count);
  if (FilterIsSet(Games().filter)) WriteSummaryLine(" Left Out by Filters    : ", Games().filteredOut);
  WriteSummaryLine(" Total Positions        : ", state.uniquePositions);
  WriteSummaryLine(" Total Unique Moves     : ", state.uniqueTextMoves);
  WriteSummaryLine(" Total Move Transitions : ", state.transitions);
  EndLine();
  WriteText(" Beginning Analysis...");
}

void AnalyseTree() {
  CycleState& cycles = Cycles();
  DetectCycles(cycles, Positions(), Transitions(), State().transitions);
  if (cycles.count > 0) ListRepeatingPositions(cycles, Positions());
  if (cycles.aborted) EndProgram(kExitTerminated, true);
  Beep();
  EndLine();
  WriteText(" Analysis complete");
  EndLine();
  EndLine();
  if (!ExportsTree(CommandLine())) WriteText("  At any time, enter H for HELP");
  BackSolve(Positions(), Transitions(), State().transitions, Settings().minimumGames, Ratings());
}

void ScanLoopingGames() { ScanGamesForLoops(Settings().plies); }

void ReleaseTables() {
  ReleaseTransitions(Transitions());
  ReleaseRatings(Ratings());
  ReleasePositions(Positions());
}
