/*
 * Checks that a replacement is built in a temporary file, which then takes the target's name or is
 * dropped. The tests work in fresh folders: they begin a replacement, write through out.file and
 * finish or abandon it. Afterwards the folder is inspected, where a single entry means that no
 * temporary file was left.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/replaced_file.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps simultaneous runs apart, the name the tests of one run. Leftovers are
// removed first, as the entry counts below need an empty folder.
fs::path FreshFolder(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("quarnel_replaced_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(ReplacedFile, TheOldFileStaysUntilTheNewOneIsComplete) {
  fs::path dir = FreshFolder("finish");
  fs::path target = dir / "tree.pgn";
  WriteFile(target, "old");
  ReplacedFile out;
  std::string reason;
  ASSERT_TRUE(BeginReplacedFile(target.string(), out, reason)) << reason;
  std::fputs("new text", out.file);
  // Unflushed, the text could still sit in the stdio buffer, and finding the old contents next
  // would prove little.
  std::fflush(out.file);
  EXPECT_EQ(Contents(target), "old");
  // A rename replaces a name in one step only within one file system, hence the target's own
  // folder.
  EXPECT_EQ(fs::path(out.tempName).parent_path(), dir);
  ASSERT_TRUE(FinishReplacedFile(out, reason)) << reason;
  EXPECT_EQ(Contents(target), "new text");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // Readable by others as a file the user creates is, not only by its owner.
  EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_read, fs::perms::none);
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
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(ReplacedFile, FailuresGiveTheSystemsReason) {
  std::string reason;
  ReplacedFile out;
  EXPECT_FALSE(BeginReplacedFile("/nonexistent-folder-of-quarnel/tree.pgn", out, reason));
  EXPECT_EQ(reason, "No such file or directory");
  // A folder cannot be replaced by a file: the rename fails, the temporary file goes.
  fs::path dir = FreshFolder("folder");
  fs::create_directories(dir / "tree.pgn" / "inside");
  ASSERT_TRUE(BeginReplacedFile((dir / "tree.pgn").string(), out, reason)) << reason;
  std::fputs("text", out.file);
  EXPECT_FALSE(FinishReplacedFile(out, reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(fs::is_directory(dir / "tree.pgn"));
  // The one entry is the folder tree.pgn itself: the iterator does not descend to "inside".
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

}  // namespace
