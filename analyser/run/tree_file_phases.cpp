#include "games/game_store.h"
#include "run/console_window.h"
#include "run/exit_codes.h"
#include "run/prompt_helpers.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "support/command_line.h"
#include "support/file_services.h"
#include "tree/tree_file.h"

namespace {

// A tree that cannot be used ends the run as a games file that cannot be
// loaded does.
[[noreturn]] void EndWithoutTree(const std::string& message) {
  EndLine();
  WriteText(" " + message);
  EndLine();
  MarkRunFailed(kExitGamesFileNotLoaded);
  CloseAndEnd();
}

}  // namespace

void OpenTree() {
  const std::string name = AbsoluteName(CommandLine().treeFile);
  TreeSettings settings;
  std::string message;
  if (OpenTreeFile(name, settings, message) != TreeFileFault::None) EndWithoutTree(message);
  // The exports replay games where a transposition leads: they are
  // written from the games as saved or not at all.
  if (ExportsTree(CommandLine()) && !SourcesAsSaved()) EndWithoutTree(Games().sourceProblem);
  RunSettings& run = Settings();
  run.plies = settings.plies;
  run.minimumGames = settings.minimumGames;
  run.inputFileName = Games().fileName;
  SetPausesWait(false);
}
