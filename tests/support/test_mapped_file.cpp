#include "support/mapped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/worker_threads.h"

namespace fs = std::filesystem;

namespace {

// Pages enough that the threads below read well past the cut.
constexpr std::size_t kFileBytes = 64 * 4096 + 100;

class MappedFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = (fs::temp_directory_path() / ("quarnel_mapped_" + std::to_string(getpid()))).string();
    std::ofstream(path_, std::ios::binary) << std::string(kFileBytes, 'x');
  }
  void TearDown() override { fs::remove(path_); }
  MappedFile Mapped() const {
    MappedFile file;
    EXPECT_TRUE(MapFile(open(path_.c_str(), O_RDONLY), file));
    return file;
  }
  std::string path_;
};

// A file cut short under the mapping is read on to its old end on many
// threads at once: the bytes past the cut read as zeros, those before it
// as they were, and the change is told.
TEST_F(MappedFileTest, AFileCutShortReadsAsZerosPastTheCut) {
  MappedFile file = Mapped();
  EXPECT_EQ(FileChange(file), "");
  constexpr std::size_t kCut = 5 * 4096 + 17;
  ASSERT_EQ(truncate(path_.c_str(), kCut), 0);
  constexpr int kParts = 8;
  std::vector<std::size_t> xs(kParts, 0), zeros(kParts, 0);
  OnParts(kParts, [&](int part) {
    // Each part reads the whole file, from a place of its own on.
    for (std::size_t n = 0; n < file.size; ++n) {
      const char byte = file.bytes[(n + part * file.size / kParts) % file.size];
      ++(byte == 'x' ? xs : zeros)[part];
    }
  });
  for (int part = 0; part < kParts; ++part) {
    EXPECT_EQ(xs[part], kCut) << part;
    EXPECT_EQ(zeros[part], kFileBytes - kCut) << part;
  }
  EXPECT_EQ(FileChange(file), "shrank from " + std::to_string(kFileBytes) + " to " + std::to_string(kCut) + " bytes");
  UnmapFile(file);
  EXPECT_EQ(file.bytes, nullptr);
}

// The other changes: the file grows, or is written at the same size.
TEST_F(MappedFileTest, GrowingAndRewritingAreChanges) {
  MappedFile file = Mapped();
  std::ofstream(path_, std::ios::binary | std::ios::app) << "more";
  EXPECT_EQ(FileChange(file),
            "grew from " + std::to_string(kFileBytes) + " to " + std::to_string(kFileBytes + 4) + " bytes");
  UnmapFile(file);

  file = Mapped();
  {
    std::fstream rewrite(path_, std::ios::binary | std::ios::in | std::ios::out);
    rewrite << "y";
  }
  // Set apart from the mapping's time, which may fall in the same tick.
  const timespec later[2] = {{0, UTIME_OMIT}, {file.modified.tv_sec + 1, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path_.c_str(), later, 0), 0);
  EXPECT_EQ(FileChange(file), "was written to");
  UnmapFile(file);
}

// A file renamed away and another put under its name changes nothing of
// what was mapped.
TEST_F(MappedFileTest, AnotherFileUnderTheNameIsNoChange) {
  MappedFile file = Mapped();
  fs::rename(path_, path_ + ".old");
  std::ofstream(path_, std::ios::binary) << "other";
  EXPECT_EQ(FileChange(file), "");
  EXPECT_EQ(file.bytes[kFileBytes - 1], 'x');
  UnmapFile(file);
  fs::remove(path_ + ".old");
}

// Pages given back once read, whole ones and the parts of others at either
// end of the range, read again as the file's bytes.
TEST_F(MappedFileTest, ReleasedPagesReadAgainFromTheFile) {
  std::string bytes(kFileBytes, ' ');
  for (std::size_t n = 0; n < kFileBytes; ++n) bytes[n] = static_cast<char>('a' + n * 7 % 26);
  std::ofstream(path_, std::ios::binary) << bytes;
  MappedFile file = Mapped();
  ASSERT_EQ(std::string(file.bytes, file.size), bytes);
  ReleaseMappedPages(file, 100, 9 * 4096 + 5);
  ReleaseMappedPages(file, 20 * 4096, file.size + 4096);
  EXPECT_EQ(std::string(file.bytes, file.size), bytes);
  EXPECT_EQ(FileChange(file), "");
  UnmapFile(file);
}

TEST_F(MappedFileTest, AnEmptyFileMapsNothing) {
  std::ofstream(path_, std::ios::trunc);
  MappedFile file;
  const bool mapped = MapFile(open(path_.c_str(), O_RDONLY), file);
  const int error = errno;
  EXPECT_FALSE(mapped);
  EXPECT_EQ(error, EINVAL);
  EXPECT_EQ(file.bytes, nullptr);
}

// Only the latest mapping is guarded: a bus error anywhere else is the
// fault it always was.
TEST_F(MappedFileTest, ABusErrorElsewhereStillEndsTheProgram) {
  EXPECT_DEATH(
      {
        MappedFile first = Mapped();
        const std::string other = path_ + ".other";
        std::ofstream(other, std::ios::binary) << "z";
        MappedFile second;
        MapFile(open(other.c_str(), O_RDONLY), second);
        fs::remove(other);
        truncate(path_.c_str(), 0);
        volatile char byte = first.bytes[100];
        (void)byte;
      },
      "");
}

}  // namespace
