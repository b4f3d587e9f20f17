#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "console_capture.h"
#include "support/command_line.h"
#include "support/file_services.h"
#include "run/exit_codes.h"

namespace fs = std::filesystem;

namespace {

class FileServices : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quarnel_files_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Touch(const std::string& name) const { std::ofstream(Path(name)) << "x"; }
  fs::path dir_;
};

TEST_F(FileServices, TryExtensionsTakesTheFirstThatOpens) {
  Touch("world.pgn");
  Touch("world.doc");
  EXPECT_EQ(TryExtensions("txtpgndoc", Path("world")), Path("world.pgn"));
  EXPECT_EQ(TryExtensions("txtpgndoc", Path("none")), Path("none"));
  EXPECT_EQ(TryExtensions("txtpgndoc", Path("a.b")), Path("a.b"));
  ConsoleCapture console("\n");
  EXPECT_EQ(console.Run([] { TryExtensions("txtpg", "x"); }), kExitTerminated);
  EXPECT_NE(console.Output().find("Terminating Error: Logic MiscUnit 397"), std::string::npos);
}

TEST_F(FileServices, ExistingAndUsableNames) {
  Touch("here.txt");
  fs::create_directories(dir_ / "sub");
  EXPECT_TRUE(IsExistingFile(Path("here.txt")));
  EXPECT_FALSE(IsExistingFile(Path("sub")));  // a folder is not a normal file
  EXPECT_TRUE(IsExistingFile(Path("h*.txt")));
  EXPECT_FALSE(IsExistingFile(Path("z*.txt")));

  bool existed = false;
  EXPECT_TRUE(IsUsableFileName(Path("here.txt"), existed));
  EXPECT_TRUE(existed);
  EXPECT_TRUE(IsUsableFileName(Path("new.txt"), existed));
  EXPECT_FALSE(existed);
  EXPECT_FALSE(fs::exists(Path("new.txt")));
  EXPECT_FALSE(IsUsableFileName(Path("missing/new.txt"), existed));

  for (const char* bad : {"", " x", "*x"}) {
    ConsoleCapture console("\n");
    EXPECT_EQ(console.Run([&] { IsExistingFile(bad); }), kExitTerminated);
    EXPECT_NE(console.Output().find("Terminating Error: ***bad file name"), std::string::npos);
  }
}

TEST_F(FileServices, CommandLine) {
  std::string file, directory;
  CommandLine().gamesFiles = {};
  EXPECT_FALSE(GetCommandLineFile(file, directory));
  EXPECT_EQ(file, "");
  EXPECT_EQ(directory, "");

  CommandLine().gamesFiles = {"/Games/World.TXT"};
  EXPECT_TRUE(GetCommandLineFile(file, directory));
  EXPECT_EQ(file, "/Games/World.TXT");  // case kept
  EXPECT_EQ(directory, DirectoryPart(ProgramPath()));
  EXPECT_EQ(directory.back(), '/');

  CommandLine().gamesFiles = {"rel.txt"};
  EXPECT_TRUE(GetCommandLineFile(file, directory));
  EXPECT_EQ(file, fs::current_path().string() + "/rel.txt");

  CommandLine().gamesFiles = {"a", "b"};
  ConsoleCapture console("\n");
  EXPECT_EQ(console.Run([&] { GetCommandLineFile(file, directory); }), kExitTerminated);
  EXPECT_NE(console.Output().find("Terminating Error:  program was given more than one input parameter"),
            std::string::npos);
  CommandLine().gamesFiles = {};
}

TEST(DirectoryPart, UpToTheLastSeparator) {
  EXPECT_EQ(DirectoryPart("/prog/analyse"), "/prog/");
  EXPECT_EQ(DirectoryPart("name"), "");
  EXPECT_EQ(DirectoryPart("/"), "/");
}

}  // namespace
