/*
 * Checks the replacing of a file as a whole: BeginReplacedFile hands out a stream, the caller
 * writes to it, and then FinishReplacedFile puts the text in the target's place or
 * AbandonReplacedFile drops it. Until the finish the target keeps its old contents. Each case
 * works in a folder of its own and looks at contents, modes and the number of entries, so that a
 * temporary file left behind is noticed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "replaced_file.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps runs at the same time apart. Clearing the folder first matters because a
// failed ASSERT leaves a test before its own clean-up.
fs::path FreshFolder(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("quarnel_replaced_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The unnamed stream is closed at the end of the statement, so the bytes can be read back at once.
void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Counts hidden files too, but does not go into subfolders, so 1 means the target stands alone.
std::ptrdiff_t Entries(const fs::path& dir) {
  return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
}

TEST(ReplacedFile, TheOldFileStaysUntilTheNewOneIsCompleteAndKeepsItsMode) {
  fs::path dir = FreshFolder("finish");
  fs::path target = dir / "tree.pgn";
  WriteFile(target, "old");
  // Mode 0640 differs from the 0644 a new file gets under the common mask 022, so there a lost
  // mode shows.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ReplacedFile out;
  std::string reason;
  ASSERT_TRUE(BeginReplacedFile(target.string(), out, reason)) << reason;
  std::fputs("new text", out.file);
  // Without the flush the text might still sit in the stream's buffer, and the next check would
  // say little about where it goes.
  std::fflush(out.file);
  EXPECT_EQ(Contents(target), "old");
  ASSERT_TRUE(FinishReplacedFile(out, reason)) << reason;
  EXPECT_EQ(Contents(target), "new text");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Entries(dir), 1);
  fs::remove_all(dir);
}

TEST(ReplacedFile, ANewFileGetsTheUsersModeAndALinkIsFollowed) {
  fs::path dir = FreshFolder("new");
  ReplacedFile out;
  std::string reason;
  ASSERT_TRUE(BeginReplacedFile((dir / "tree.tsv").string(), out, reason)) << reason;
  std::fputs("rows", out.file);
  ASSERT_TRUE(FinishReplacedFile(out, reason)) << reason;
  // The mask can be read only by setting it, so it is put back at once. With 022 the new file
  // should have 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(dir / "tree.tsv").permissions()), 0666 & ~mask);

  // The file a link leads to is replaced; the link stays a link.
  fs::create_directories(dir / "real");
  WriteFile(dir / "real" / "tree.tsv", "old");
  fs::create_symlink(dir / "real" / "tree.tsv", dir / "link.tsv");
  ASSERT_TRUE(BeginReplacedFile((dir / "link.tsv").string(), out, reason)) << reason;
  std::fputs("through the link", out.file);
  ASSERT_TRUE(FinishReplacedFile(out, reason)) << reason;
  EXPECT_TRUE(fs::is_symlink(dir / "link.tsv"));
  EXPECT_EQ(Contents(dir / "real" / "tree.tsv"), "through the link");
  EXPECT_EQ(Entries(dir / "real"), 1);
  fs::remove_all(dir);
}

TEST(ReplacedFile, AnAbandonedFileLeavesNothingBehind) {
  fs::path dir = FreshFolder("abandon");
  fs::path target = dir / "tree.tsv";
  WriteFile(target, "old");
  ReplacedFile out;
  std::string reason;
  ASSERT_TRUE(BeginReplacedFile(target.string(), out, reason)) << reason;
  std::fputs("half", out.file);
  AbandonReplacedFile(out);
  EXPECT_EQ(Contents(target), "old");
  EXPECT_EQ(Entries(dir), 1);
  fs::remove_all(dir);
}

TEST(ReplacedFile, WhatCannotBeReplacedIsRefusedAtTheStartWithTheSystemsReason) {
  fs::path dir = FreshFolder("refused");
  fs::create_directories(dir / "tree.pgn" / "inside");
  WriteFile(dir / "locked.pgn", "kept");
  // Renaming over a read-only file needs write permission on the folder alone, so this refusal has
  // to come from a check of the file itself.
  fs::permissions(dir / "locked.pgn", fs::perms::owner_read);
  struct Case {
    fs::path name;
    const char* reason;
  };
  std::vector<Case> cases = {{"/nonexistent-folder-of-quarnel/tree.pgn", "No such file or directory"},
                             {dir / "tree.pgn", "Is a directory"}};
  // The superuser may write any file.
  if (geteuid() != 0) cases.push_back({dir / "locked.pgn", "Permission denied"});
  for (const Case& c : cases) {
    ReplacedFile out;
    std::string reason;
    EXPECT_FALSE(BeginReplacedFile(c.name.string(), out, reason)) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
    EXPECT_EQ(out.file, nullptr);
  }
  EXPECT_TRUE(fs::is_directory(dir / "tree.pgn"));
  EXPECT_EQ(Contents(dir / "locked.pgn"), "kept");
  // Just the folder and the locked file: a refused start leaves no temporary file.
  EXPECT_EQ(Entries(dir), 2);
  fs::remove_all(dir);
}

TEST(ReplacedFile, LeftoversOfKilledRunsGoAndNothingElse) {
  fs::path dir = FreshFolder("leftovers");
  // No process has an id at the system's highest one or above it.
  int highest = 0;
  // If this cannot be read, highest stays 0 and the ASSERT below ends the test.
  std::ifstream("/proc/sys/kernel/pid_max") >> highest;
  ASSERT_GT(highest, 0);
  const std::string dead = std::to_string(highest);
  // The parent process lives while the test runs, so its files must count as in use.
  const std::string live = std::to_string(getppid());
  const std::string self = std::to_string(getpid());
  // The number after the process id runs from 0 to 99; both ends are tried here, and 100 is among
  // the names kept.
  const std::set<std::string> stale = {".quarnel-" + dead + "-0", ".quarnel-" + dead + "-99"};
  // Names near the pattern must all stay: ids of running processes, leading zeros, trailing
  // letters, a missing part, an id too large for an int, or no leading dot.
  const std::set<std::string> kept = {
      ".quarnel-" + live + "-0",  ".quarnel-" + self + "-5",   ".quarnel-1-0",         ".quarnel-" + dead + "-100",
      ".quarnel-0" + dead + "-1", ".quarnel-" + dead + "-01",  ".quarnel-" + dead + "-1x", ".quarnel-" + dead,
      ".quarnel--1",              ".quarnel-99999999999-1",    "quarnel-" + dead + "-1", ".quarnel-AbC123",
      "tree.pgn"};
  for (const std::string& name : stale) WriteFile(dir / name, "a complete copy");
  for (const std::string& name : kept) WriteFile(dir / name, "kept");
  // Not regular files, and a file another live process still holds.
  fs::create_directories(dir / (".quarnel-" + dead + "-2"));
  fs::create_symlink(dir / "tree.pgn", dir / (".quarnel-" + dead + "-3"));
  // Opening a pipe to read waits for a writer, so a clean-up that opened it plainly would hang
  // here.
  ASSERT_EQ(mkfifo((dir / (".quarnel-" + dead + "-4")).c_str(), 0600), 0);
  const fs::path held = dir / (".quarnel-" + dead + "-5");
  WriteFile(held, "being written");
  // A flock belongs to the opened file, not the process, so this lock stands in the way of another
  // open of the same file even within this test. It must be held until the replacing is done.
  const int holder = open(held.c_str(), O_RDONLY);
  ASSERT_EQ(flock(holder, LOCK_SH), 0);
  // Only the folder of the file written is cleaned.
  fs::create_directories(dir / "sub");
  WriteFile(dir / "sub" / (".quarnel-" + dead + "-0"), "elsewhere");

  ReplacedFile out;
  std::string reason;
  ASSERT_TRUE(BeginReplacedFile((dir / "tree.pgn").string(), out, reason)) << reason;
  std::fputs("new", out.file);
  ASSERT_TRUE(FinishReplacedFile(out, reason)) << reason;
  close(holder);

  std::set<std::string> left;
  for (const auto& item : fs::directory_iterator(dir)) left.insert(item.path().filename().string());
  std::set<std::string> expected = kept;
  // These are the folder, the link, the pipe and the locked file, which carry a dead process's id
  // but must stay.
  for (int k : {2, 3, 4, 5}) expected.insert(".quarnel-" + dead + "-" + std::to_string(k));
  expected.insert("sub");
  EXPECT_EQ(left, expected);
  EXPECT_EQ(Contents(dir / "tree.pgn"), "new");
  EXPECT_TRUE(fs::exists(dir / "sub" / (".quarnel-" + dead + "-0")));
  fs::remove_all(dir);
}

}  // namespace
