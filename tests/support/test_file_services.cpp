/*
 * Checks the file helpers against real files, folders, links and pipes made on the spot. The
 * fixture gives its tests a folder of their own and removes it afterwards, and Path and Touch
 * build names and one-byte files inside it. Helpers that end the run on bad arguments are called
 * through ReportCapture, which turns that end into a false result and a text to compare. The
 * permission test works in a child process, as it may have to give up the rights of the superuser.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "report_capture.h"
#include "support/file_services.h"

namespace fs = std::filesystem;

namespace {

class FileServices : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps two runs at the same time apart; within one run the tests use the same
    // path in turn, so each relies on the TearDown of the one before.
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
  // The extensions stand three letters each with nothing between them: txt is tried and missing,
  // then pgn opens, so doc is not chosen although it exists.
  EXPECT_EQ(TryExtensions("txtpgndoc", Path("world")), Path("world.pgn"));
  EXPECT_EQ(TryExtensions("txtpgndoc", Path("none")), Path("none"));
  EXPECT_EQ(TryExtensions("txtpgndoc", Path("a.b")), Path("a.b"));
  ReportCapture reports;
  // Five letters do not divide into extensions of three, which ends the run even though the first
  // extension is complete.
  EXPECT_FALSE(reports.Run([] { TryExtensions("txtpg", "x"); }));
  EXPECT_EQ(reports.Failure(), "Logic MiscUnit 397");
}

TEST_F(FileServices, ExistingAndUsableNames) {
  Touch("here.txt");
  fs::create_directories(dir_ / "sub");
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  struct Case {
    std::string name;
    FileKind kind;
  } cases[] = {
      {Path("here.txt"), FileKind::Regular}, {Path("h*.txt"), FileKind::Regular},
      {Path("*.txt"), FileKind::Regular},    {Path("z*.txt"), FileKind::Missing},
      {Path("sub"), FileKind::Directory},    {Path("pipe"), FileKind::Other},
      {"/dev/null", FileKind::Other},        {Path("none"), FileKind::Missing},
      // Names no file has are tested like any other, never an end of the run.
      {"", FileKind::Missing},               {" x", FileKind::Missing},
      {"*.quarnel-none", FileKind::Missing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindOfFile(c.name), c.kind) << c.name;
    EXPECT_EQ(IsExistingFile(c.name), c.kind == FileKind::Regular) << c.name;
  }

  bool existed = false;
  int error = -1;
  EXPECT_TRUE(IsUsableFileName(Path("here.txt"), existed, error));
  EXPECT_TRUE(existed);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(IsUsableFileName(Path("new.txt"), existed, error));
  EXPECT_FALSE(existed);
  EXPECT_EQ(error, 0);
  // Testing a new name must leave no file behind, however the answer was found.
  EXPECT_FALSE(fs::exists(Path("new.txt")));
  EXPECT_FALSE(IsUsableFileName(Path("missing/new.txt"), existed, error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(IsUsableFileName(Path("here.txt/new.txt"), existed, error));
  EXPECT_EQ(error, ENOTDIR);
}

TEST_F(FileServices, ANameInAFolderWithoutWritePermissionIsNotUsable) {
  // The superuser passes every permission check: the test is run by an
  // ordinary user in a child when the suite runs as the superuser.
  fs::create_directories(dir_ / "locked");
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string name = Path("locked/new.txt");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group goes first: once setuid has given up the superuser's rights, setgid would be
    // refused. Status 77 tells the parent that no switch was possible, and it then skips the test.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
    bool existed = false;
    int error = 0;
    // _exit ends the child at once, without running the exit handlers or flushing the buffered
    // output it inherited from the parent; the result travels back as the exit status.
    _exit(!IsUsableFileName(name, existed, error) && error == EACCES && !fs::exists(name) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no ordinary user to run the test as";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FileServices, OneFileUnderAnyNameItHas) {
  Touch("games.pgn");
  Touch("copy.pgn");  // the same bytes, another file
  fs::create_symlink(Path("games.pgn"), Path("link.pgn"));
  fs::create_hard_link(Path("games.pgn"), Path("hard.pgn"));
  fs::create_directories(dir_ / "sub");
  struct Case {
    std::string name;
    bool same;
  } cases[] = {
      {Path("games.pgn"), true},  {dir_.string() + "/sub/../games.pgn", true}, {Path("link.pgn"), true},
      {Path("hard.pgn"), true},   {Path("copy.pgn"), false},                   {Path("none.pgn"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSameFile(c.name, Path("games.pgn")), c.same) << c.name;
  // A name matches only if a file stands behind it, so a missing one is not even the same as
  // itself.
  EXPECT_FALSE(IsSameFile(Path("none.pgn"), Path("none.pgn")));
}

TEST_F(FileServices, ANameIsTakenLiterallyBeforeAsAWildcard) {
  Touch("games[1].pgn");
  Touch("games1.pgn");
  Touch("games2.pgn");
  struct Case {
    std::string name;
    std::string file;
  } cases[] = {
      {"games[1].pgn", "games[1].pgn"},  // the file of that very name, not games1.pgn
      {"games[2].pgn", "games2.pgn"},    // no such file: the pattern then
      {"games?.pgn", "games1.pgn"},      // the first match, in sorted order
      {"gam*.pgn", "games1.pgn"},
      {"none*.pgn", "none*.pgn"},
  };
  for (const Case& c : cases) {
    // A pattern without a match comes back unchanged, as the none*.pgn row shows.
    EXPECT_EQ(MatchedFileName(Path(c.name)), Path(c.file)) << c.name;
    EXPECT_EQ(IsExistingFile(Path(c.name)), c.name != "none*.pgn") << c.name;
  }
}

TEST_F(FileServices, OnlyRegularFilesAreOpened) {
  // A FIFO would block the open for ever; a folder cannot be read as a file.
  ASSERT_EQ(mkfifo(Path("g.txt").c_str(), 0600), 0);
  fs::create_directories(dir_ / "g.pgn");
  Touch("g.doc");
  EXPECT_EQ(TryExtensions("txtpgndoc", Path("g")), Path("g.doc"));
  for (const char* name : {"g.txt", "g.pgn", "missing"}) {
    EXPECT_LT(OpenRegularFile(Path(name), O_RDONLY), 0) << name;
  }
  int fd = OpenRegularFile(Path("g.doc"), O_RDONLY);
  EXPECT_GE(fd, 0);
  // The descriptor must be in blocking mode, whatever flags the open needed to get past a FIFO.
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  close(fd);
}

TEST_F(FileServices, CommandLine) {
  std::string file, directory;
  EXPECT_FALSE(GetCommandLineFile({}, file, directory));
  EXPECT_EQ(file, "");
  EXPECT_EQ(directory, "");

  EXPECT_TRUE(GetCommandLineFile({"/Games/World.TXT"}, file, directory));
  EXPECT_EQ(file, "/Games/World.TXT");  // case kept
  // Names resolve against the user's folder, not the program's.
  EXPECT_EQ(directory, fs::current_path().string() + "/");

  EXPECT_TRUE(GetCommandLineFile({"rel.txt"}, file, directory));
  EXPECT_EQ(file, fs::current_path().string() + "/rel.txt");

  ReportCapture reports;
  EXPECT_FALSE(reports.Run([&] { GetCommandLineFile({"a", "b"}, file, directory); }));
  EXPECT_EQ(reports.Failure(), " program was given more than one input parameter");
}

TEST(DirectoryPart, UpToTheLastSeparator) {
  // The separator stays in the result, so a file name can be appended directly; a name without one
  // gives an empty string, which also works as a prefix.
  EXPECT_EQ(DirectoryPart("/prog/analyse"), "/prog/");
  EXPECT_EQ(DirectoryPart("name"), "");
  EXPECT_EQ(DirectoryPart("/"), "/");
}

}  // namespace
