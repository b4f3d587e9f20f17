#include "run/run_driver.h"

#include <algorithm>
#include <optional>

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
#include "run/command_line.h"
#include "support/error_reports.h"
#include "support/mapped_blocks.h"
#include "support/memory_requests.h"
#include "support/text_utils.h"
#include "support/worker_threads.h"
#include "tree/cycle_detection.h"
#include "support/table_limits.h"
#include "tree/tree_counts.h"

namespace {

// The phase of the run under way, as the end of a run out of memory names it.
const char* phaseUnderWay = "Start-up";

void Enter(const char* phase) { phaseUnderWay = phase; }

void StartUp() {
  SetReportSink(&ConsoleReports());
  // A tree file holds a tree of large mode.
  const CommandLineSettings& given = CommandLine();
  if (given.large || !given.treeFile.empty() || !given.mergedTree.empty()) Limits() = kLargeLimits;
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
  Games().moves.plies = static_cast<int16_t>(std::min<int>(Settings().plies, MaxPlies));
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

// The work areas the analysis kept go back while the first table is shown
// or the exports are written.
std::optional<SideTask> releasing;

// A run that ends without the browser has no window to keep in view.
[[noreturn]] void ShutDown(bool pause) {
  if (releasing) releasing->Join();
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

// A build: the games file is read, replayed and analysed.
void BuildTree() {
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
}

// An opened tree tells what its build told after the replay.
void ReopenTree() {
  ShowBanner();
  Enter("Loading");
  OpenTree();
  OpenExports();
  Enter("Analysis");
  ReportGamesEntered();
  PrintSummary();
  RetellRestarts(Cycles());
  ReportAnalysis();
}

// A merge: the tables are filled from the tree files and analysed again.
void MergeTreeFiles() {
  ShowBanner();
  OpenExports();
  Enter("Merge");
  MergeTrees();
  Enter("Analysis");
  PrintSummary();
  AnalyseTree();
}

}  // namespace

void RunQuarnel() {
  Enter("Start-up");
  StartUp();
  if (!CommandLine().mergedTree.empty()) {
    MergeTreeFiles();
  } else if (!CommandLine().treeFile.empty()) {
    ReopenTree();
  } else {
    BuildTree();
  }
  releasing.emplace(ReleaseKeptBlocks);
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
