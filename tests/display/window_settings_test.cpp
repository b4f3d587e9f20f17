/*
 * Checks how the window's place and size are kept in an INI file and held within the screen. The
 * fixture points XDG_CONFIG_HOME at a temporary folder, so calls that take no path, such as
 * ReadWindowPlace and SaveWindowPlace, work on a file the tests can write and read byte for byte.
 * File tests either plant text and read it through the settings functions, or save and compare the
 * raw bytes. The clamping tests are pure arithmetic and need no fixture.
 */
#include "window_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class WindowSettingsTest : public testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char pattern[] = "/tmp/vellix-settings-XXXXXX";
    folder_ = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    path_ = folder_ + "/quarnel.ini";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  void Write(const std::string& text, const std::string& path = "") {
    // Binary mode keeps "\r\n" as given, and the temporary stream closes at the end of the
    // statement, so the text is on disk before the next call reads it.
    std::ofstream(path.empty() ? path_ : path, std::ios::binary) << text;
  }
  std::string Read(const std::string& path = "") {
    std::ifstream in(path.empty() ? path_ : path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string folder_, path_;
};

TEST_F(WindowSettingsTest, DefaultsWithoutFileSectionOrValidValue) {
  EXPECT_EQ(SettingsFilePath(), path_);
  // Left and top fall back separately: left=300 alone gives 300, 1. "12x" is refused whole instead
  // of read as 12, and 99999 gives the default, not a nearest limit. Section and key names match
  // in any case, blanks and "\r" are dropped, and [Next] ends the section, so its left=7 does not
  // count.
  const struct {
    const char* file;  // nullptr: no file at all
    int left, top;
  } cases[] = {
      {nullptr, 10, 1},
      {"[Other]\nleft=50\ntop=60\n", 10, 1},
      {"[Quarnel]\nleft=abc\ntop=\n", 10, 1},
      {"[Quarnel]\nleft=12x\ntop=99999\n", 10, 1},
      {"[Quarnel]\nleft=300\n", 300, 1},
      {"[quarnel]\r\n LEFT = -40 \r\nTop=25\r\n", -40, 25},
      {"[Quarnel]\n[Next]\nleft=7\n", 10, 1},
  };
  for (const auto& c : cases) {
    // Clears the previous case's file; without this the nullptr case would depend on its position
    // in the table.
    std::remove(path_.c_str());
    if (c.file) Write(c.file);
    WindowPlace place = ReadWindowPlace();
    EXPECT_EQ(place.left, c.left) << (c.file ? c.file : "no file");
    EXPECT_EQ(place.top, c.top) << (c.file ? c.file : "no file");
  }
}

TEST_F(WindowSettingsTest, SaveThenReadBack) {
  SaveWindowPlace({123, 77}, {300, 400});
  EXPECT_EQ(Read(), "[Quarnel]\ntop=77\nleft=123\nwidth=300\nheight=400\n");
  SaveWindowPlace({5, 6}, {640, 720});
  WindowPlace place = ReadWindowPlace();
  EXPECT_EQ(place.left, 5);
  EXPECT_EQ(place.top, 6);
  // The fallback {1, 2} differs from the saved size, so a failed read cannot pass for a good one.
  WindowSize size = ReadWindowSize({1, 2});
  EXPECT_EQ(size.width, 640);
  EXPECT_EQ(size.height, 720);
}

// A file of old holds the place alone: the size falls back, key by key.
TEST_F(WindowSettingsTest, SizeFallsBackWhereTheFileHoldsNone) {
  const struct {
    const char* file;
    int width, height;
  } cases[] = {
      {nullptr, 274, 318},
      {"[Quarnel]\nleft=5\ntop=6\n", 274, 318},
      {"[Quarnel]\nwidth=500\n", 500, 318},
      {"[Quarnel]\nWidth=abc\nheight=99999\n", 274, 318},
      {"[Other]\nwidth=500\nheight=600\n", 274, 318},
  };
  for (const auto& c : cases) {
    std::remove(path_.c_str());
    if (c.file) Write(c.file);
    WindowSize size = ReadWindowSize({274, 318});
    EXPECT_EQ(size.width, c.width) << (c.file ? c.file : "no file");
    EXPECT_EQ(size.height, c.height) << (c.file ? c.file : "no file");
  }
}

TEST(ClampedSize, WithinTheScreenButNeverBelowTheSmallest) {
  const struct {
    WindowSize size, clamped;
  } cases[] = {
      {{274, 318}, {274, 318}}, {{640, 500}, {640, 500}}, {{2000, 2000}, {800, 600}},
      {{100, -5}, {274, 318}},  {{900, 100}, {800, 318}},
  };
  for (const auto& c : cases) {
    // Width and height are clamped separately: 900x100 becomes 800x318, cut to the screen one way
    // and raised to the smallest size the other.
    WindowSize got = ClampedSize(c.size, {274, 318}, 800, 600);
    EXPECT_EQ(got.width, c.clamped.width) << c.size.width << "x" << c.size.height;
    EXPECT_EQ(got.height, c.clamped.height) << c.size.width << "x" << c.size.height;
  }
  // A screen smaller than the smallest window still gets the smallest.
  WindowSize tiny = ClampedSize({640, 480}, {274, 318}, 200, 200);
  // The lower bound wins when the bounds cross: 640 is cut to 200, then raised to 274. std::clamp
  // is undefined for such bounds.
  EXPECT_EQ(tiny.width, 274);
  EXPECT_EQ(tiny.height, 318);
}

TEST(ClampedPlace, KeepsTheWholeWindowOnTheScreen) {
  const struct {
    WindowPlace place, clamped;
  } cases[] = {
      {{10, 1}, {10, 1}},          {{-30000, -30000}, {0, 0}}, {{30000, 30000}, {535, 282}},
      {{535, 282}, {535, 282}},    {{536, -1}, {535, 0}},      {{-5, 400}, {0, 282}},
  };
  for (const auto& c : cases) {
    // The largest place is screen minus window: 800 - 265 = 535 and 600 - 318 = 282, so {536, -1}
    // becomes {535, 0}.
    WindowPlace got = ClampedPlace(c.place, 265, 318, 800, 600);
    EXPECT_EQ(got.left, c.clamped.left) << c.place.left << "," << c.place.top;
    EXPECT_EQ(got.top, c.clamped.top) << c.place.left << "," << c.place.top;
  }
  // Here 200 - 265 is negative; the result is 0, which keeps the top left corner visible.
  WindowPlace small = ClampedPlace({50, 50}, 265, 318, 200, 200);
  EXPECT_EQ(small.left, 0);
  EXPECT_EQ(small.top, 0);
}

TEST_F(WindowSettingsTest, WritingKeepsOtherLines) {
  Write("; user settings\n[Desk]\nleft=1\n\n[Quarnel]\nTOP=3\ncolour=9\nwidth=9\n\n[Last]\nx=1\n");
  SaveWindowPlace({40, 30}, {300, 320});
  // Existing keys are rewritten where they stand, TOP taking the spelling "top"; missing ones go
  // after the section's last entry, before the blank line. The left=1 of [Desk] is untouched.
  EXPECT_EQ(Read(),
            "; user settings\n[Desk]\nleft=1\n\n[Quarnel]\ntop=30\ncolour=9\nwidth=300\nleft=40\nheight=320\n\n"
            "[Last]\nx=1\n");
}

TEST_F(WindowSettingsTest, CreatesTheFolderAndReportsWhatCannotBeWritten) {
  std::string nested = folder_ + "/sub";
  EXPECT_TRUE(WriteSettingText(nested + "/quarnel.ini", "Quarnel", "left", "8"));
  EXPECT_EQ(ReadSettingInt(nested + "/quarnel.ini", "Quarnel", "left", 10), 8);
  std::remove((nested + "/quarnel.ini").c_str());
  rmdir(nested.c_str());
  // One missing folder is created, as above, but not two levels of them.
  EXPECT_FALSE(WriteSettingText(folder_ + "/no/such/place.ini", "Quarnel", "left", "8"));
  EXPECT_FALSE(WriteSettingText("", "Quarnel", "left", "8"));
}

TEST_F(WindowSettingsTest, OnlyARegularFileIsReadAndAFifoNeverHoldsTheWindow) {
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  alarm(20);  // a blocking open would hang the test: the alarm ends it
  WindowPlace place = ReadWindowPlace();
  EXPECT_EQ(place.left, kDefaultPlace.left);
  EXPECT_EQ(place.top, kDefaultPlace.top);
  EXPECT_FALSE(WriteSettingText(path_, "Quarnel", "left", "8"));
  // Cancels the alarm, which would otherwise end a later test in this process. The checks since it
  // was set are EXPECTs, which do not return early.
  alarm(0);
  struct stat info {};
  // lstat shows that the refused write left the FIFO itself in place, not a regular file renamed
  // over it.
  ASSERT_EQ(lstat(path_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);
  EXPECT_FALSE(WriteSettingText(path_, "Quarnel", "left", "8"));
  EXPECT_TRUE(std::filesystem::is_empty(path_));
}

TEST_F(WindowSettingsTest, ALinkIsWrittenAtItsTargetAndTheModeIsKept) {
  // No fixed work file: a link of the old work file's name leads nowhere.
  const std::string victim = folder_ + "/victim.txt";
  Write("untouched", victim);
  std::filesystem::create_symlink(victim, path_ + ".new");
  std::filesystem::create_directory(folder_ + "/real");
  const std::string target = folder_ + "/real/settings.ini";
  Write("; kept\n[Quarnel]\nleft=1\n", target);
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  std::filesystem::create_symlink(target, path_);
  SaveWindowPlace({40, 30}, {300, 320});
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
  EXPECT_EQ(Read(target), "; kept\n[Quarnel]\nleft=40\ntop=30\nwidth=300\nheight=320\n");
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  // The mask drops the file type bits, leaving the permissions to compare.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(Read(victim), "untouched");
  // Nothing else is left in either folder.
  std::vector<std::string> names;
  for (const auto& dir : {folder_, folder_ + "/real"}) {
    for (const auto& item : std::filesystem::directory_iterator(dir)) names.push_back(item.path().filename());
  }
  // Directory iteration has no fixed order, so the names are sorted first; a leftover work file
  // would appear as an extra name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"quarnel.ini", "quarnel.ini.new", "real", "settings.ini", "victim.txt"}));
}

}  // namespace
