#include "support/mapped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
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

// The run holds several mappings at once (the games file, a tree file mapped
// to be written privately): two of three cut short and read on threads at
// once, each finds zeros past its own cut, and each cut is told of its own
// mapping alone. The zero pages of the writable one take writes.
TEST_F(MappedFileTest, EveryMappingHeldIsGuardedAtOnce) {
  constexpr std::size_t kCut = 3 * 4096 + 5;
  MappedFile cut = Mapped();
  const std::string keptPath = path_ + ".kept", writablePath = path_ + ".writable";
  fs::copy_file(path_, keptPath);
  fs::copy_file(path_, writablePath);
  MappedFile kept;
  ASSERT_TRUE(MapFile(open(keptPath.c_str(), O_RDONLY), kept));
  const int fd = open(writablePath.c_str(), O_RDONLY);
  auto* writable = static_cast<char*>(MapGuarded(fd, kFileBytes, PROT_READ | PROT_WRITE));
  ASSERT_NE(writable, nullptr);
  ASSERT_EQ(truncate(path_.c_str(), kCut), 0);
  ASSERT_EQ(truncate(writablePath.c_str(), 2 * kCut), 0);

  const char* const mappings[3] = {cut.bytes, kept.bytes, writable};
  constexpr int kParts = 6;
  std::vector<std::size_t> xs(kParts, 0), zeros(kParts, 0);
  OnParts(kParts, [&](int part) {
    // Two parts a mapping, each from a place of its own on.
    const char* bytes = mappings[part % 3];
    for (std::size_t n = 0; n < kFileBytes; ++n) {
      ++(bytes[(n + part * kFileBytes / kParts) % kFileBytes] == 'x' ? xs : zeros)[part];
    }
  });
  const std::size_t expectedXs[3] = {kCut, kFileBytes, 2 * kCut};
  for (int part = 0; part < kParts; ++part) {
    EXPECT_EQ(xs[part], expectedXs[part % 3]) << part;
    EXPECT_EQ(zeros[part], kFileBytes - expectedXs[part % 3]) << part;
  }
  EXPECT_TRUE(CutSeen(cut.bytes));
  EXPECT_FALSE(CutSeen(kept.bytes));
  EXPECT_TRUE(CutSeen(writable));
  EXPECT_EQ(FileChange(cut), "shrank from " + std::to_string(kFileBytes) + " to " + std::to_string(kCut) + " bytes");
  EXPECT_EQ(FileChange(kept), "");
  writable[kFileBytes - 1] = 'w';
  EXPECT_EQ(writable[kFileBytes - 1], 'w');

  UnmapGuarded(writable, kFileBytes);
  close(fd);
  UnmapFile(kept);
  UnmapFile(cut);
  fs::remove(keptPath);
  fs::remove(writablePath);
}

// The guards are a few: a mapping past them is refused, not left unguarded,
// and one given back serves again.
TEST_F(MappedFileTest, AMappingPastTheGuardsIsRefused) {
  std::vector<MappedFile> held;
  for (int n = 0; n < 64; ++n) {
    MappedFile file;
    if (!MapFile(open(path_.c_str(), O_RDONLY), file)) {
      EXPECT_EQ(errno, EMFILE);
      break;
    }
    held.push_back(file);
  }
  EXPECT_GE(held.size(), 2u);
  EXPECT_LT(held.size(), 64u);
  UnmapFile(held.back());
  held.pop_back();
  held.push_back(Mapped());
  for (MappedFile& file : held) UnmapFile(file);
}

// A bus error outside every guarded mapping is the fault it always was.
TEST_F(MappedFileTest, ABusErrorElsewhereStillEndsTheProgram) {
  EXPECT_DEATH(
      {
        [[maybe_unused]] const MappedFile guarded = Mapped();  // the handler in place
        const int fd = open(path_.c_str(), O_RDONLY);
        const auto* plain = static_cast<const char*>(mmap(nullptr, kFileBytes, PROT_READ, MAP_PRIVATE, fd, 0));
        truncate(path_.c_str(), 0);
        volatile char byte = plain[100];
        (void)byte;
      },
      "");
}

}  // namespace
