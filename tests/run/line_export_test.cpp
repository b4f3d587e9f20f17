#include "run/line_export.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "run/console_window.h"
#include "run/run_state.h"
#include "tree/tree_counts.h"

namespace {

namespace fs = std::filesystem;

struct ProgramEnded {
  int exitCode;
};

class LineExport : public ::testing::Test {
protected:
  void SetUp() override {
    original_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("quarnel_export_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    Settings() = RunSettings{};
    State() = RunState{};
    Counts() = TreeCounts{};
    SetEndHandler([](int code, bool) { throw ProgramEnded{code}; });
  }
  void TearDown() override {
    SetConsoleStreams(nullptr, nullptr);
    SetEndHandler(nullptr);
    fs::current_path(original_);
    fs::remove_all(dir_);
  }

  // One save as the browser's S or V runs it; returns the console output.
  std::string Save(const std::string& input, const std::string& line, const std::string* game = nullptr) {
    std::istringstream in(input);
    std::ostringstream out;
    SetConsoleStreams(&in, &out);
    SaveLine(line, game);
    State().lineFileChosen = true;
    ExpectNoWorkFile();
    return out.str();
  }

  // Whatever a save wrote on its way lies under a name of its own; none
  // may remain.
  void ExpectNoWorkFile() const {
    for (const auto& item : fs::recursive_directory_iterator(dir_)) {
      std::string name = item.path().filename().string();
      EXPECT_TRUE(name[0] != '.' && name[0] != '~') << "work file left behind: " << name;
    }
  }

  // The name as the messages show it: in full.
  std::string Full(const std::string& name) const { return dir_.string() + "/" + name; }

  static std::string Read(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // A save the user cuts short by closing the input.
  void SaveUntilEndOfInput(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    SetConsoleStreams(&in, &out);
    try {
      SaveLine("1.e4 *", nullptr);
      ADD_FAILURE() << "the save went on after the input ended";
    } catch (const ProgramEnded& ended) {
      EXPECT_EQ(ended.exitCode, 0);
    }
    ExpectNoWorkFile();
  }
  // Later saves into the named file, asking nothing.
  void KeepLineFile(const std::string& name) {
    Settings().lineFileName = Full(name);
    State().lineFileChosen = true;
    State().lineFileKept = true;
  }
  static std::string LastLine(const std::string& output) {
    std::size_t end = output.find_last_not_of('\n');
    std::size_t start = output.rfind('\n', end);
    return output.substr(start + 1, end - start);
  }

  fs::path original_;
  fs::path dir_;
};

const std::string kLine = "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.O-O Be7 6.Re1 b5 7.Bb3 d6 8.c3\rO-O 9.h3 *";
const std::string kLineInFile = "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.O-O Be7 6.Re1 b5 7.Bb3 d6 8.c3\r\nO-O 9.h3 *";

TEST_F(LineExport, FirstSaveToANewFileWritesTheEntry) {
  std::string game = "[Event \"Casual\"]\r[Result \"1-0\"]\r1.e4 e5 2.Nf3 1-0";
  std::string out = Save("\nRuy Lopez, closed\n", kLine, &game);
  EXPECT_EQ(Read("LinesQ7.txt"), "\r\nRuy Lopez, closed\r\n" + kLineInFile +
                                     "\r\n\r\n[Event \"Casual\"]\r\n[Result \"1-0\"]\r\n\r\n1.e4 e5 2.Nf3 1-0\r\n");
  EXPECT_NE(out.find(" Line file > LinesQ7.txt\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n > optional comment to appear in file\n > "), std::string::npos) << out;
  EXPECT_EQ(LastLine(out), " " + Full("LinesQ7.txt") + " written");
}

TEST_F(LineExport, ExistingFileAnswers) {
  // The old content goes across whole: a Ctrl-Z byte, a NUL, a line far
  // longer than 255 bytes, a lone CR and a last line without its end.
  const std::string old = "\r\nold\x1A note\r\n1.d4 *\r\n" + std::string(3000, 'x') + std::string(1, '\0') +
                          "\rlast";
  const std::string entry = "\r\nnew\r\n1.c4 *\r\n";
  struct Case {
    std::string answer;
    std::string file;
    std::string status;
  };
  const Case cases[] = {
      {"\n", entry + old, "prepended"},
      {"append\n", entry + old, "prepended"},
      {"o\n", entry, "created"},
      {"c\n", old, ""},
      {"x\n", old, ""},
  };
  for (const Case& c : cases) {
    Write("LinesQ7.txt", old);
    State() = RunState{};
    Counts() = TreeCounts{};
    std::string out = Save("\n" + c.answer + "new\n", "1.c4 *");
    EXPECT_NE(out.find(" The file " + Full("LinesQ7.txt") + " already exists"), std::string::npos) << c.answer;
    EXPECT_EQ(Read("LinesQ7.txt"), c.file) << c.answer;
    if (c.status.empty()) {
      EXPECT_EQ(out.find("optional comment"), std::string::npos) << c.answer;
    } else {
      EXPECT_EQ(LastLine(out), " " + Full("LinesQ7.txt") + " " + c.status) << c.answer;
    }
  }
}

TEST_F(LineExport, ACommentHoldingCtrlZKeepsEveryOlderEntry) {
  Save("\nfirst\n", "1*");
  Save("\nsecond \x1A here\n", "1.e4 *");
  Save("third\n", "1.d4 *");
  EXPECT_EQ(Read("LinesQ7.txt"),
            "\r\nthird\r\n1.d4 *\r\n\r\nsecond \x1A here\r\n1.e4 *\r\n\r\nfirst\r\n1*\r\n");
}

TEST_F(LineExport, LaterSavesGoInFrontAndStopAsking) {
  Save("\nfirst\n", "1*");
  std::string second = Save("\nsecond\n", "1.e4 *");
  EXPECT_NE(second.find(" press Enter to write to > " + Full("LinesQ7.txt") + "\n  else type new filename > "),
            std::string::npos)
      << second;
  EXPECT_EQ(LastLine(second), " " + Full("LinesQ7.txt") + " prepended");
  std::string third = Save("third\n", "1.d4 *");
  EXPECT_EQ(third.find("press Enter"), std::string::npos) << third;
  EXPECT_EQ(third.find("Line file"), std::string::npos) << third;
  EXPECT_EQ(LastLine(third), " " + Full("LinesQ7.txt") + " prepended");
  EXPECT_EQ(Read("LinesQ7.txt"), "\r\nthird\r\n1.d4 *\r\n\r\nsecond\r\n1.e4 *\r\n\r\nfirst\r\n1*\r\n");
}

TEST_F(LineExport, SecondSaveUnderANewName) {
  Save("\nfirst\n", "1*");
  Write("other.txt", "kept\r\n");
  std::string out = Save("  other.txt \n\na\nsecond\n", "1.e4 *");
  EXPECT_NE(out.find(" Line file > other.txt\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" The file " + Full("other.txt") + " already exists"), std::string::npos) << out;
  EXPECT_EQ(LastLine(out), " " + Full("other.txt") + " prepended");
  EXPECT_EQ(Read("other.txt"), "\r\nsecond\r\n1.e4 *\r\nkept\r\n");
  EXPECT_EQ(Read("LinesQ7.txt"), "\r\nfirst\r\n1*\r\n");
  // The new name is the one kept for the next save.
  std::string next = Save("\nthird\n", "1.d4 *");
  EXPECT_EQ(LastLine(next), " " + Full("other.txt") + " prepended");
}

TEST_F(LineExport, UnusableNamesAreAskedAgainWithTheReason) {
  // A directory that does not exist, a lone asterisk, a folder, then a good name.
  fs::create_directory("sub");
  std::string out = Save("nodir/x.txt\n\n*\nsub\n\nok.txt\n\nc\n", "1*");
  const std::string refusals[] = {"\a\n cannot create nodir/x.txt: No such file or directory\n",
                                  "\a\n not a valid filename\n", "\a\n sub is a directory\n"};
  std::size_t at = 0;
  for (const std::string& refusal : refusals) {
    at = out.find(refusal, at);
    ASSERT_NE(at, std::string::npos) << refusal << " in\n" << out;
  }
  EXPECT_EQ(LastLine(out), " " + Full("ok.txt") + " written");
  EXPECT_EQ(Read("ok.txt"), "\r\nc\r\n1*\r\n");
  EXPECT_FALSE(fs::exists("LinesQ7.txt"));
}

TEST_F(LineExport, QuitInTheFieldEditorEndsTheProgram) {
  std::istringstream in("q\n");
  std::ostringstream out;
  SetConsoleStreams(&in, &out);
  try {
    SaveLine("1*", nullptr);
    FAIL() << "the program went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exitCode, 0);
  }
  EXPECT_FALSE(fs::exists("LinesQ7.txt"));
}

TEST_F(LineExport, EndOfInputBeforeTheCommentChangesNoFile) {
  // At the comment prompt of a first save, and at the existing-file
  // question and the comment prompt of a save into an old file.
  SaveUntilEndOfInput("\n");
  EXPECT_FALSE(fs::exists("LinesQ7.txt"));
  Write("LinesQ7.txt", "old\r\n");
  for (const char* input : {"\n", "\n\n", "\no\n"}) {
    State() = RunState{};
    Counts() = TreeCounts{};
    Settings() = RunSettings{};
    SaveUntilEndOfInput(input);
    EXPECT_EQ(Read("LinesQ7.txt"), "old\r\n") << input;
  }
}

TEST_F(LineExport, AWildcardNameSavesToTheFileItMatched) {
  Write("other.txt", "kept\r\n");
  std::string out = Save("othe?.txt\n\n\nnew\n", "1*");
  EXPECT_NE(out.find(" The file " + Full("other.txt") + " already exists"), std::string::npos) << out;
  EXPECT_EQ(Read("other.txt"), "\r\nnew\r\n1*\r\nkept\r\n");
  EXPECT_FALSE(fs::exists("othe?.txt"));
}

TEST_F(LineExport, TheLineFileKeepsItsModeOwnerAndLink) {
  Write("LinesQ7.txt", "old\r\n");
  fs::permissions("LinesQ7.txt", fs::perms::owner_read | fs::perms::owner_write);
  // Only the superuser may give a file to another owner.
  bool otherOwner = geteuid() == 0 && chown("LinesQ7.txt", 65534, 65534) == 0;
  Save("\n\nfirst\n", "1*");
  struct stat info {};
  ASSERT_EQ(stat("LinesQ7.txt", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  if (otherOwner) {
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
  }
  EXPECT_EQ(Read("LinesQ7.txt"), "\r\nfirst\r\n1*\r\nold\r\n");

  // A symlinked line file is written at its target and stays a link.
  fs::create_directory("real");
  Write("real/notes.txt", "target\r\n");
  fs::create_symlink("real/notes.txt", "link.txt");
  std::string out = Save("link.txt\n\n\nsecond\n", "1.e4 *");
  EXPECT_EQ(LastLine(out), " " + Full("link.txt") + " prepended");
  EXPECT_TRUE(fs::is_symlink("link.txt"));
  EXPECT_EQ(Read("real/notes.txt"), "\r\nsecond\r\n1.e4 *\r\ntarget\r\n");
  EXPECT_EQ(Read("LinesQ7.txt"), "\r\nfirst\r\n1*\r\nold\r\n");
}

TEST_F(LineExport, AFailedSaveSaysWhyAndKeepsTheFile) {
  // The system refuses to let the new content grow past a size limit, half
  // way through copying the old content.
  const std::string old = "\r\nold\r\n" + std::string(20000, 'x') + "\r\n";
  Write("LinesQ7.txt", old);
  KeepLineFile("LinesQ7.txt");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 8192;
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string out = Save("lost\n", "1.e4 *");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(LastLine(out), " Could not write " + Full("LinesQ7.txt") + ": File too large");
  EXPECT_EQ(Read("LinesQ7.txt"), old);
  // Nothing was lost for later saves.
  std::string next = Save("kept\n", "1.d4 *");
  EXPECT_EQ(LastLine(next), " " + Full("LinesQ7.txt") + " prepended");
  EXPECT_EQ(Read("LinesQ7.txt"), "\r\nkept\r\n1.d4 *\r\n" + old);
}

TEST_F(LineExport, ARunKilledDuringASaveLeavesTheFileAndNoWorkFile) {
  // The system kills the saving run half way through copying the old
  // content: the size limit is passed and its signal keeps its default.
  std::string old;
  for (int i = 0; i < 2000; ++i) old += "old line " + std::to_string(i) + "\r\n";
  Write("LinesQ7.txt", old);
  KeepLineFile("LinesQ7.txt");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit small{8192, 8192};
    // No core dump of the killed run, whatever the system does with them.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    prctl(PR_SET_DUMPABLE, 0);
    std::signal(SIGXFSZ, SIG_DFL);
    setrlimit(RLIMIT_FSIZE, &small);
    std::istringstream in("killed\n");
    std::ostringstream out;
    SetConsoleStreams(&in, &out);
    SaveLine("1.e4 *", nullptr);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not killed: " << status;
  EXPECT_EQ(Read("LinesQ7.txt"), old);
  ExpectNoWorkFile();
}

TEST_F(LineExport, AFileThatCannotBeReplacedIsReported) {
  // No one, the superuser included, can make a file beside this one; the
  // reason the system gives depends on who asks.
  for (const char* answer : {"\n", "o\n"}) {
    State() = RunState{};
    Counts() = TreeCounts{};
    std::string out = Save(std::string("/proc/version\n\n") + answer + "lost\n", "1*");
    EXPECT_EQ(LastLine(out).rfind(" Could not write /proc/version: ", 0), 0u) << out;
  }
}

TEST_F(LineExport, RunsSavingAtOnceLoseNothing) {
  std::string old;
  for (int i = 0; i < 2000; ++i) old += "old line " + std::to_string(i) + "\r\n";
  Write("LinesQ7.txt", old);
  KeepLineFile("LinesQ7.txt");
  constexpr int kRuns = 4;
  constexpr int kSaves = 25;
  std::vector<pid_t> runs;
  for (int run = 0; run < kRuns; ++run) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child only saves: an ended program must not run the rest of the test.
      bool ok = true;
      try {
        for (int save = 0; save < kSaves; ++save) {
          std::istringstream in("run " + std::to_string(run) + " save " + std::to_string(save) + "\n");
          std::ostringstream out;
          SetConsoleStreams(&in, &out);
          SaveLine("1.e4 *", nullptr);
          ok = ok && out.str().find(" prepended\n") != std::string::npos;
        }
      } catch (...) {
        ok = false;
      }
      _exit(ok ? 0 : 1);
    }
    runs.push_back(pid);
  }
  for (pid_t pid : runs) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string file = Read("LinesQ7.txt");
  ASSERT_GE(file.size(), old.size());
  EXPECT_EQ(file.substr(file.size() - old.size()), old);
  for (int run = 0; run < kRuns; ++run) {
    for (int save = 0; save < kSaves; ++save) {
      std::string entry = "\r\nrun " + std::to_string(run) + " save " + std::to_string(save) + "\r\n1.e4 *\r\n";
      std::size_t at = file.find(entry);
      EXPECT_NE(at, std::string::npos) << entry;
      EXPECT_EQ(file.find(entry, at + 1), std::string::npos) << entry;
    }
  }
  EXPECT_EQ(file.size(), old.size() + kRuns * kSaves * std::string("\r\nrun 0 save 0\r\n1.e4 *\r\n").size() +
                             kRuns * (kSaves - 10));
  ExpectNoWorkFile();
}

}  // namespace
