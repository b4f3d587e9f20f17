#include "games/game_store.h"
#include "run/console_window.h"
#include "run/exit_codes.h"
#include "run/prompt_helpers.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "run/command_line.h"
#include "support/file_services.h"
#include "tree/game_arrivals.h"
#include "tree/position_table.h"
#include "tree/transition_table.h"
#include "tree/tree_file.h"
#include "tree/tree_merge.h"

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

void EndIfTreeFileChanged() {
  const TreeFileFault fault = OpenedTreeFileInUse();
  if (fault == TreeFileFault::None) return;
  EndWithoutTree(TreeFileFaultText(fault, AbsoluteName(CommandLine().treeFile)));
}

namespace {

// Trees of other plies hold other positions: they do not merge.
[[noreturn]] void EndWithOtherPlies(const std::string& name, int16_t plies, const std::string& first, int16_t wanted) {
  EndLine();
  WriteText(" " + name + " holds a tree of " + std::to_string(plies) + " plies, " + first + " one of " +
            std::to_string(wanted) + ": only trees of the same plies merge");
  EndLine();
  MarkRunFailed(kExitCommandLineError);
  CloseAndEnd();
}

}  // namespace

void MergeTrees() {
  const CommandLineSettings& given = CommandLine();
  PreparePositions(Positions());
  PrepareTransitions(Transitions());
  PrepareArrivals(Arrivals());
  FreeGames();
  Games().leftOut = LeftOutGames{};
  TreeSettings first;
  for (const std::string& word : given.gamesFiles) {
    const std::string name = AbsoluteName(word);
    MappedTree tree;
    std::string message;
    if (MapTreeFile(name, tree, message) != TreeFileFault::None) EndWithoutTree(message);
    const TreeSettings settings = PartsOf(tree).settings;
    if (first.plies == 0) first = settings;
    if (settings.plies != first.plies) {
      EndWithOtherPlies(name, settings.plies, AbsoluteName(given.gamesFiles.front()), first.plies);
    }
    // One tree is mapped at a time: the merge holds about what it makes.
    MergeTree(tree);
    if (const TreeFileFault fault = TreeFileInUse(tree); fault != TreeFileFault::None) {
      EndWithoutTree(TreeFileFaultText(fault, name));
    }
    UnmapTreeFile(tree);
  }
  RunSettings& run = Settings();
  run.plies = first.plies;
  run.minimumGames = given.minimumGames > 0 ? given.minimumGames : first.minimumGames;
  run.inputFileName = Games().fileName = Games().sources.front().name;
  ReportGamesEntered();
  CompleteTables();
}
