// The dialogue after the analysis on a small fixed collection, driven by
// arbitrary console input: the browser's commands (S, V, G, D, M, J, R, L,
// A, H, numbers) and the prompts they open (the game prompt, the line-file
// name, the existing-file question, the comment, the console board viewer).
// The first byte chooses the plies (1 to 32) and the minimum games (1 to 8);
// the rest is typed. Line files go to a folder of the target's own: every
// "/" typed becomes "_", so that no name leads out of it. The run ends when
// the user quits or the input runs out, never through a terminating error
// or the error window; every file the saves leave is made of whole entries
// (it begins with an empty line and ends with a line end), and no temporary
// file of a save stays behind.
#include <algorithm>
#include <cstdlib>

#include "fuzz_support.h"
#include "games/game_store.h"
#include "run/exit_codes.h"
#include "run/run_phases.h"
#include "run/run_state.h"

namespace {

// Shared first moves, a transposition and a game that ends before the plies.
constexpr std::string_view kGames =
    "[White \"Alpha\"]\n1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 1-0\n\n"
    "[White \"Beta\"]\n1.e4 e5 2.Nf3 Nf6 0-1\n\n"
    "[White \"Gamma\"]\n1.e4 c5 2.Nf3 d6 1/2-1/2\n\n"
    "[White \"Delta\"]\n1.d4 d5 2.c4 e6 1-0\n\n"
    "[White \"Eta\"]\n1.d4 Nf6 2.Nf3 d5 3.c4 1-0\n\n"
    "[White \"Theta\"]\n1.Nf3 d5 2.d4 Nf6 3.c4 0-1\n\n"
    "[White \"Iota\"]\n1.c4 *\n";

constexpr std::string_view kTemporaryPrefix = ".quarnel-";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  ResetRun();
  // The boards of D are shown on the console; window settings stay in the folder.
  setenv("VELLIX_CONSOLE", "1", 1);
  unsetenv("DISPLAY");
  RunSettings& settings = Settings();
  settings.plies = static_cast<int16_t>(1 + data[0] % 32);
  settings.minimumGames = static_cast<int16_t>(1 + (data[0] / 32) % 8);
  settings.inputFileName = WriteInputFile(kGames);
  const std::string folder = EnterWorkFolder();
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  std::string input(AsText(data + 1, size - 1));
  std::replace(input.begin(), input.end(), '/', '_');

  std::string output;
  int exitCode = kExitNormal;
  RunWithConsole(input, [&] {
    std::string message;
    Require(LoadGames(settings.inputFileName, message), "the fixed collection did not load");
    PrepareTables();
    ReplayGames();
    CompleteTables();
    PrintSummary();
    AnalyseTree();
    BrowseTree();
  }, &output, &exitCode);
  Require(!std::string_view(output).ends_with("Press Enter to Halt..."), "the run ended with a terminating error");
  Require(exitCode == kExitNormal, "the run did not end as the user ended it");

  const bool temporaryTyped = input.find(kTemporaryPrefix) != std::string::npos;
  for (const std::string& name : FilesIn(folder)) {
    if (name.starts_with("config/")) continue;
    Require(temporaryTyped || !name.starts_with(kTemporaryPrefix), "a save left its temporary file behind");
    const std::string bytes = ReadFileBytes(name);
    Require(bytes.starts_with("\r\n") && bytes.ends_with("\r\n"), "a line file holds a broken entry");
  }
  return 0;
}
