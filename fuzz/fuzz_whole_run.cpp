// The whole run on an arbitrary small games file: loading, the run option,
// the replay into the tables, their completion, the summary, the analysis
// and, when asked, the browser walking the tree with Enter alone (the first
// candidate at every ply, the game at each line's end, then the restart) as
// the run driver orders them. The first two bytes choose the plies (1 to 64),
// the browsing (bit 6), the run option and the minimum games (1 to 8); the
// rest is the file. A run may end through the processing-incomplete report,
// a given-up cycle handling or the end of the scripted input, never through
// a terminating error or the error window; both are told by how the run
// ends (its last prompt, its exit code), not by texts that a game could hold.
#include "fuzz_support.h"
#include "games/annotation_removal.h"
#include "games/game_store.h"
#include "run/run_phases.h"
#include "run/run_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  ResetRun();
  RunSettings& settings = Settings();
  settings.plies = static_cast<int16_t>(1 + data[0] % 64);
  settings.runOption = static_cast<int16_t>(1 + data[1] % 3);
  settings.minimumGames = static_cast<int16_t>(1 + (data[1] / 3) % 8);
  settings.inputFileName = WriteInputFile(AsText(data + 2, size - 2));
  // As the run driver sets it: option r reads comments and variations as such.
  Games().removeAnnotations = settings.runOption == OptionRemoveAnnotations;

  // Enough Enter for every notice and restart of a run; a browsing run ends
  // when its fewer lines run out.
  const bool browse = data[0] & 0x40;
  const int lines = browse ? 300 : 2 * static_cast<int>(size) + 2100;
  std::string output;
  int exitCode = 0;
  RunWithConsole(EnterLines(lines), [&] {
    std::string message;
    if (!LoadGames(settings.inputFileName, message)) return;
    if (settings.runOption == OptionLoopScan) {
      ScanLoopingGames();
      return;
    }
    if (settings.runOption == OptionRemoveAnnotations) RemoveAnnotations();
    PrepareTables();
    ReplayGames();
    CompleteTables();
    PrintSummary();
    AnalyseTree();
    if (browse) BrowseTree();
  }, &output, &exitCode);
  const std::string_view halt = "Press Enter to Halt...";
  Require(!std::string_view(output).ends_with(halt), "the run ended with a terminating error");
  Require(exitCode != 999, "the run showed the error window");
  return 0;
}
