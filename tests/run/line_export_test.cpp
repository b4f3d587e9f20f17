#include "run/line_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "run/console_window.h"
#include "run/run_state.h"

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
    EXPECT_FALSE(fs::exists("~inesQ7.txt")) << "work file left behind";
    return out.str();
  }

  static std::string Read(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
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
  EXPECT_EQ(LastLine(out), " LinesQ7.txt written");
}

TEST_F(LineExport, ExistingFileAnswers) {
  // A long old line is cut to 255 characters when the entry goes in front.
  const std::string old = "\r\nold\r\n1.d4 *\r\n" + std::string(300, 'x') + "\nlast";
  const std::string entry = "\r\nnew\r\n1.c4 *\r\n";
  struct Case {
    std::string answer;
    std::string file;
    std::string status;
  };
  const Case cases[] = {
      {"\n", entry + "\r\nold\r\n1.d4 *\r\n" + std::string(255, 'x') + "\r\nlast\r\n", " LinesQ7.txt prepended"},
      {"append\n", entry + "\r\nold\r\n1.d4 *\r\n" + std::string(255, 'x') + "\r\nlast\r\n",
       " LinesQ7.txt prepended"},
      {"o\n", entry, " LinesQ7.txt created"},
      {"c\n", old, ""},
      {"x\n", old, ""},
  };
  for (const Case& c : cases) {
    Write("LinesQ7.txt", old);
    State() = RunState{};
    std::string out = Save("\n" + c.answer + "new\n", "1.c4 *");
    EXPECT_NE(out.find(" The file LinesQ7.txt already exists"), std::string::npos) << c.answer;
    EXPECT_EQ(Read("LinesQ7.txt"), c.file) << c.answer;
    if (c.status.empty()) {
      EXPECT_EQ(out.find("optional comment"), std::string::npos) << c.answer;
    } else {
      EXPECT_EQ(LastLine(out), c.status) << c.answer;
    }
  }
}

TEST_F(LineExport, LaterSavesGoInFrontAndStopAsking) {
  Save("\nfirst\n", "1*");
  std::string second = Save("\nsecond\n", "1.e4 *");
  EXPECT_NE(second.find(" press Enter to write to > LinesQ7.txt\n  else type new filename > "), std::string::npos)
      << second;
  EXPECT_EQ(LastLine(second), " LinesQ7.txt prepended");
  std::string third = Save("third\n", "1.d4 *");
  EXPECT_EQ(third.find("press Enter"), std::string::npos) << third;
  EXPECT_EQ(third.find("Line file"), std::string::npos) << third;
  EXPECT_EQ(LastLine(third), " LinesQ7.txt prepended");
  EXPECT_EQ(Read("LinesQ7.txt"), "\r\nthird\r\n1.d4 *\r\n\r\nsecond\r\n1.e4 *\r\n\r\nfirst\r\n1*\r\n");
}

TEST_F(LineExport, SecondSaveUnderANewName) {
  Save("\nfirst\n", "1*");
  Write("other.txt", "kept\r\n");
  std::string out = Save("  other.txt \n\na\nsecond\n", "1.e4 *");
  EXPECT_NE(out.find(" Line file > other.txt\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" The file other.txt already exists"), std::string::npos) << out;
  EXPECT_EQ(LastLine(out), " other.txt prepended");
  EXPECT_EQ(Read("other.txt"), "\r\nsecond\r\n1.e4 *\r\nkept\r\n");
  EXPECT_EQ(Read("LinesQ7.txt"), "\r\nfirst\r\n1*\r\n");
  // The new name is the one kept for the next save.
  std::string next = Save("\nthird\n", "1.d4 *");
  EXPECT_EQ(LastLine(next), " other.txt prepended");
}

TEST_F(LineExport, UnusableNamesAreAskedAgain) {
  // A directory that does not exist, then a lone asterisk, then a good name.
  std::string out = Save("nodir/x.txt\n\n*\nok.txt\n\nc\n", "1*");
  std::size_t first = out.find("\a\n not a valid filename\n");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find("\a\n not a valid filename\n", first + 1), std::string::npos) << out;
  EXPECT_EQ(LastLine(out), " ok.txt written");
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

}  // namespace

namespace {

TEST(WorkFileName, LiesBesideTheLineFile) {
  struct Case {
    std::string programDirectory;
    std::string lineFile;
    std::string work;
  };
  const Case cases[] = {
      {"", "LinesQ7.txt", "~inesQ7.txt"},
      {"/opt/quarnel/", "/opt/quarnel/LinesQ7.txt", "/opt/quarnel/~inesQ7.txt"},
      // A line file named with its own folder keeps the work file there, so
      // that the rename stays within one file system.
      {"/opt/quarnel/", "/home/me/lines.txt", "/home/me/~inesQ7.txt"},
      {"", "saved/lines.txt", "saved/~inesQ7.txt"},
  };
  for (const Case& c : cases) {
    Settings().programDirectory = c.programDirectory;
    EXPECT_EQ(WorkFileName(c.lineFile), c.work) << c.lineFile;
  }
  Settings() = RunSettings{};
}

}  // namespace
