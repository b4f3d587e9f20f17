// Large mode keeps its games as views of the mapped file: a file cut short
// or rewritten since it was loaded ends the run with the change once the
// replay is done (exit 1), and the run never dies of reading it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console_capture.h"
#include "games/game_store.h"
#include "run/exit_codes.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "support/table_limits.h"
#include "tree/cycle_detection.h"
#include "tree/tree_counts.h"

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ChangedGamesFile : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() / ("quarnel_changed_" + std::to_string(getpid()) + ".pgn");
    // Games enough for every thread of the replay.
    const std::string games = Contents(fs::path(QUARNEL_TEST_DATA) / "Capablanca.pgn");
    bytes_ = games + games + games;
    std::ofstream(path_, std::ios::binary) << bytes_;
    size_ = bytes_.size();
    Limits() = kLargeLimits;
    Settings() = RunSettings{};
    Settings().inputFileName = path_.string();
    State() = RunState{};
    Counts() = TreeCounts{};
    ClearCycleState(Cycles());
  }
  void TearDown() override {
    FreeGames();
    ReleaseTables();
    Limits() = kDefaultLimits;
    fs::remove(path_);
  }
  // Loads the file, lets change do its work on it, then replays.
  template <class Change>
  std::string ReplayAfter(const Change& change, int& exitCode) {
    ConsoleCapture console;
    State() = RunState{};
    Counts() = TreeCounts{};
    std::string message;
    EXPECT_TRUE(LoadGames(path_.string(), message)) << message;
    change();
    exitCode = console.Run([] {
      PrepareTables();
      ReplayGames();
    });
    return console.Output();
  }
  fs::path path_;
  std::string bytes_;
  std::size_t size_ = 0;
};

TEST_F(ChangedGamesFile, AFileCutShortEndsTheReplay) {
  for (const std::size_t cut : {std::size_t{0}, size_ / 2}) {
    int exitCode = 0;
    const std::string output = ReplayAfter([&] { fs::resize_file(path_, cut); }, exitCode);
    EXPECT_EQ(exitCode, kExitGamesFileNotLoaded) << cut;
    EXPECT_NE(output.find("\n The games file changed while it was read: " + path_.string() + " shrank from " +
                          std::to_string(size_) + " to " + std::to_string(cut) + " bytes\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("Games read"), std::string::npos) << output;
    EXPECT_EQ(Games().count, 0);
    ReleaseTables();
    std::ofstream(path_, std::ios::binary) << bytes_;
  }
}

TEST_F(ChangedGamesFile, AFileWrittenAtTheSameSizeEndsTheReplay) {
  int exitCode = 0;
  const std::string output = ReplayAfter(
      [&] {
        std::fstream(path_, std::ios::binary | std::ios::in | std::ios::out) << "[Event \"other\"]";
        fs::last_write_time(path_, fs::last_write_time(path_) + std::chrono::seconds(1));
      },
      exitCode);
  EXPECT_EQ(exitCode, kExitGamesFileNotLoaded);
  EXPECT_NE(output.find("\n The games file changed while it was read: " + path_.string() + " was written to\n"),
            std::string::npos)
      << output;
}

// The file as it was loaded replays to the end, and a game read again for
// the browser after a change is not shown: the change is.
TEST_F(ChangedGamesFile, TheBrowserIsToldInPlaceOfTheGame) {
  int exitCode = 0;
  ReplayAfter([] {}, exitCode);
  EXPECT_EQ(exitCode, -1);
  ConsoleCapture console;
  EXPECT_FALSE(GameWithText(1).text.empty());
  EXPECT_FALSE(TellIfGamesFileChanged());
  fs::resize_file(path_, 10);
  GameWithText(Games().count);
  EXPECT_TRUE(TellIfGamesFileChanged());
  EXPECT_EQ(console.Output(), "\n The games file changed while it was read: " + path_.string() + " shrank from " +
                                  std::to_string(size_) + " to 10 bytes\n");
}

}  // namespace
