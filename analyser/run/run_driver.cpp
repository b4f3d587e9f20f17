#include "run/run_driver.h"

#include "games/annotation_removal.h"
#include "games/game_store.h"
#include "position/position_model.h"
#include "run/console_reports.h"
#include "run/console_window.h"
#include "run/exit_codes.h"
#include "run/progress_bar.h"
#include "run/prompt_helpers.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "run/startup_dialogue.h"
#include "support/command_line.h"
#include "support/error_reports.h"
#include "support/memory_requests.h"
#include "support/text_utils.h"
#include "tree/cycle_detection.h"
#include "support/table_limits.h"
#include "tree/tree_counts.h"

namespace {

// The phase of the run under way, as the end of a run out of memory names it.
const char* phaseUnderWay = "Start-up";

void Enter(const char* phase) { phaseUnderWay = phase; }

void StartUp() {
  SetReportSink(&ConsoleReports());
  if (CommandLine().large) Limits() = kLargeLimits;
  SetConsoleGeometry();
  CreateErrorReporter();
  CreatePositionModel();
  State() = RunState{};
  Counts() = TreeCounts{};
  ClearCycleState(Cycles());
}

void LoadGamesFile() {
  GameFilter filter = CommandLine().filter;
  filter.player = NormalisePlayerName(filter.player);
  Games().filter = filter;
  Games().rangeStart = CommandLine().rangeStart;
  Games().rangeEnd = CommandLine().rangeEnd;
  Games().rangeLine = CommandLine().rangeLine;
  Games().removeAnnotations = Limits().leaveOutBadGames || Settings().runOption == OptionRemoveAnnotations;
  std::string message;
  if (!LoadGames(Settings().inputFileName, message)) EndWithoutGames(message);
}

void ApplyRunOption() {
  if (Settings().runOption == OptionLoopScan) {
    ScanLoopingGames();
    FreeGames();
    CloseAndEnd();
  }
  if (Settings().runOption == OptionRemoveAnnotations) RemoveAnnotations();
}

// A run that ends without the browser has no window to keep in view.
[[noreturn]] void ShutDown(bool pause) {
  DisposePositionModel();
  DisposeErrorReporter();
  EndLine();
  WriteText(" Done");
  EndLine();
  FlushConsole();
  if (pause) Pause(8);
  FreeGames();
  ReleaseTables();
  CloseAndEnd();
}

}  // namespace

void RunQuarnel() {
  Enter("Start-up");
  StartUp();
  RunStartupDialogue();
  OpenExports();
  Enter("Loading");
  LoadGamesFile();
  ApplyRunOption();
  Enter("Replay");
  PrepareTables();
  ReplayGames();
  CompleteTables();
  Enter("Analysis");
  PrintSummary();
  AnalyseTree();
  const bool exporting = ExportsTree(CommandLine());
  if (exporting) {
    Enter("Export");
    WriteExports();
  } else {
    Enter("Browser");
    SetPausesWait(true);  // the browser is a conversation whatever answered the start
    BrowseTree();
  }
  Enter("Shutdown");
  ShutDown(!exporting);
}

void EndOutOfMemory() {
  // What the run holds is given back first: the line below needs a little.
  FreeGames();
  ReleaseTables();
  FinishPhase();
  std::string line = std::string(" Out of memory in the ") + phaseUnderWay + " phase";
  if (const std::size_t bytes = RefusedMemory(); bytes > 0) line += ": " + std::to_string(bytes) + " bytes asked for";
  EndLine();
  WriteText(line);
  EndLine();
  EndProgram(kExitOutOfMemory, false);
}
