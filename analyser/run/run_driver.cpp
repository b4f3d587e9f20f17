#include "run/run_driver.h"

#include "position/position_model.h"
#include "run/console_window.h"
#include "run/prompt_helpers.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "run/startup_dialogue.h"
#include "support/error_reports.h"
#include "support/text_utils.h"

namespace {

void StartUp() {
  SetConsoleGeometry();
  CreateErrorReporter();
  CreatePositionModel();
  State() = RunState{};
}

void ShutDown() {
  DisposePositionModel();
  DisposeErrorReporter();
  EndLine();
  WriteText(" Done");
  EndLine();
  FlushConsole();
  Pause(8);
  ReleaseTables();
  CloseAndEnd();
}

}  // namespace

void RunQuarnel() {
  StartUp();
  RunStartupDialogue();
  PrepareTables();
  ReplayGames();
  CompleteTables();
  PrintSummary();
  AnalyseTree();
  BrowseTree();
  ShutDown();
}
