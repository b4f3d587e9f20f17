#include "run/run_driver.h"

#include "games/annotation_removal.h"
#include "games/game_store.h"
#include "position/position_model.h"
#include "run/console_window.h"
#include "run/exit_codes.h"
#include "run/prompt_helpers.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "run/startup_dialogue.h"
#include "support/error_reports.h"
#include "support/text_utils.h"
#include "tree/cycle_detection.h"

namespace {

void StartUp() {
  SetConsoleGeometry();
  CreateErrorReporter();
  CreatePositionModel();
  State() = RunState{};
  ClearCycleState(Cycles());
}

void LoadGamesFile() {
  std::string message;
  if (LoadGames(Settings().inputFileName, message)) return;
  MarkRunFailed(kExitGamesFileNotLoaded);
  EndLine();
  WriteText(" " + message);
  EndLine();
  EndLine();
  WriteText(" Program will terminate. Press Enter... ");
  ReadLine(255);
  CloseAndEnd();
}

void ApplyRunOption() {
  if (Settings().runOption == OptionLoopScan) {
    ScanLoopingGames();
    FreeGames();
    CloseAndEnd();
  }
  if (Settings().runOption == OptionRemoveAnnotations) RemoveAnnotations();
}

[[noreturn]] void ShutDown() {
  DisposePositionModel();
  DisposeErrorReporter();
  EndLine();
  WriteText(" Done");
  EndLine();
  FlushConsole();
  Pause(8);
  FreeGames();
  ReleaseTables();
  CloseAndEnd();
}

}  // namespace

void RunQuarnel() {
  StartUp();
  RunStartupDialogue();
  LoadGamesFile();
  ApplyRunOption();
  PrepareTables();
  ReplayGames();
  CompleteTables();
  PrintSummary();
  AnalyseTree();
  BrowseTree();
  ShutDown();
}
