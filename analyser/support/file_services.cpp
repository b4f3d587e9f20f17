/*
 * Resolves and tests file names against the file system and keeps a fixed table of allocated
 * memory blocks. Name tests build on one another: MatchedFileName turns a wildcard into a real
 * name, KindOfFile asks the system about that name, and IsExistingFile narrows the answer to
 * regular files. AllocBlock and FreeBlock share one static table, and a block must go back through
 * FreeBlock so that its slot is free again.
 */
#include "support/file_services.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "support/error_reports.h"
#include "support/report_sink.h"
#include "support/text_utils.h"

namespace {

bool HasWildcards(const std::string& name) { return name.find_first_of("*?[") != std::string::npos; }

bool IsRegularFile(const std::string& name) {
  // stat follows symbolic links, so a link to a regular file counts as one.
  struct stat info {};
  return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The first regular file the pattern matches, in the order glob() sorts them;
// empty when none does.
std::string FirstRegularMatch(const std::string& pattern) {
  glob_t matches{};
  std::string found;
  if (glob(pattern.c_str(), 0, nullptr, &matches) == 0) {
    for (std::size_t i = 0; i < matches.gl_pathc && found.empty(); ++i) {
      if (IsRegularFile(matches.gl_pathv[i])) found = matches.gl_pathv[i];
    }
  }
  globfree(&matches);
  return found;
}

bool CanOpenForReading(const std::string& name) {
  int fd = OpenRegularFile(name, O_RDONLY);
  if (fd < 0) return false;
  close(fd);
  return true;
}

struct BlockEntry {
  void* address = nullptr;
  bool inUse = false;
};

struct BlockTable {
  std::array<BlockEntry, kBlockTableSize> entries{};
  int highWater = 0;
};

BlockTable& Blocks() {
  static BlockTable table;
  return table;
}

void BeepTenTimes() {
  for (int i = 0; i < 10; ++i) Reports().Alert();
}

}  // namespace

std::string CurrentDirectory() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) == nullptr) return "";
  std::string directory = buffer;
  // The root directory already ends in a slash and must not get a second.
  if (directory.back() != '/') directory += '/';
  return directory;
}

std::string AbsoluteName(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  return CurrentDirectory() + name;
}

std::string MatchedFileName(const std::string& name) {
  // The literal name is tried first, so an existing file called "a[1].pgn" is not read as a
  // pattern.
  if (IsRegularFile(name) || !HasWildcards(name)) return name;
  std::string match = FirstRegularMatch(name);
  return match.empty() ? name : match;
}

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), data.size());
    if (written < 0) {
      // A signal that arrives before any byte was written is no failure; the same data is tried
      // again.
      if (errno == EINTR) continue;
      return errno;
    }
    // write may take fewer bytes than asked, so the loop goes on with the rest.
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

std::string ProgramPath() {
  char buffer[4096];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "";
  // readlink adds no terminating zero, so the string is built from the length it returned.
  return std::string(buffer, static_cast<std::size_t>(length));
}

bool GetCommandLineFile(const std::vector<std::string>& parameters, std::string& fileName,
                        std::string& programDirectory) {
  fileName.clear();
  programDirectory.clear();
  if (parameters.empty()) return false;
  if (parameters.size() > 1) Terminate(" program was given more than one input parameter");
  // The user's own folder, not the program's: the line file belongs there.
  // Linux names are case-sensitive: both keep their case.
  programDirectory = CurrentDirectory();
  CutTo(programDirectory, kStoredNameMax);
  fileName = AbsoluteName(parameters[0]);
  CutTo(fileName, kStoredNameMax);
  return true;
}

std::string DirectoryPart(const std::string& path) {
  int last = LastPosition('/', path);
  return path.substr(0, static_cast<std::size_t>(last));
}

std::string TryExtensions(const std::string& extensions, const std::string& name) {
  // Extensions are packed three characters each without separators: "pgntxt" with the name "games"
  // tries games.pgn, then games.txt. When neither opens, the name comes back unchanged.
  if (extensions.size() % 3 != 0) Terminate("Logic MiscUnit 397");
  if (name.find('.') != std::string::npos || extensions.empty()) return name;
  for (std::size_t i = 0; i < extensions.size(); i += 3) {
    std::string candidate = name + "." + extensions.substr(i, 3);
    CutTo(candidate, kOpenNameMax);
    if (CanOpenForReading(candidate)) return candidate;
  }
  return name;
}

FileKind KindOfFile(const std::string& name) {
  struct stat info {};
  // A failure of stat for whatever reason, a folder that may not be searched included, counts as
  // Missing.
  if (stat(MatchedFileName(name.substr(0, kOpenNameMax)).c_str(), &info) != 0) return FileKind::Missing;
  if (S_ISREG(info.st_mode)) return FileKind::Regular;
  return S_ISDIR(info.st_mode) ? FileKind::Directory : FileKind::Other;
}

bool IsExistingFile(const std::string& name) { return KindOfFile(name) == FileKind::Regular; }

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  // Inode numbers are unique only within one device, so both must agree.
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool IsUsableFileName(const std::string& name, bool& existed, int& error) {
  std::string tested = name.substr(0, kOpenNameMax);
  error = 0;
  existed = IsExistingFile(tested);
  if (existed) return true;
  // O_EXCL: the test never truncates or takes over anything already there.
  int fd = open(tested.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  // Anything but a regular file that already has the name, such as a directory, ends here with
  // EEXIST, and existed stays false.
  if (fd < 0) {
    error = errno;
    return false;
  }
  SetIoResult(close(fd) == 0 ? 0 : errno);
  CheckIo(204);
  // The empty file made for the test is removed again; if that fails, the name is reported as not
  // usable.
  if (unlink(tested.c_str()) == 0) return true;
  error = errno;
  return false;
}

bool IsPlainFileName(const std::string& name) { return !name.empty() && name[0] != ' ' && name[0] != '*'; }

void* AllocBlock(uint16_t size) {
  // malloc(0) may return null, which would look like a lack of memory, so one byte is asked for
  // instead.
  void* address = std::malloc(size == 0 ? 1 : size);
  if (address == nullptr) return nullptr;
  BlockTable& table = Blocks();
  if (table.highWater == 0) table.entries.fill(BlockEntry{});
  for (int i = 0; i < kBlockTableSize; ++i) {
    BlockEntry& entry = table.entries[static_cast<std::size_t>(i)];
    if (entry.inUse) continue;
    // highWater is one past the highest slot ever used and does not fall when blocks are freed.
    // FreeBlock searches only that far.
    if (i + 1 > table.highWater) table.highWater = i + 1;
    entry.address = address;
    entry.inUse = true;
    return address;
  }
  // With all 40 slots in use the new block cannot be recorded, so it is given back and the caller
  // gets null.
  std::free(address);
  BeepTenTimes();
  return nullptr;
}

void FreeBlock(void*& block) {
  BlockTable& table = Blocks();
  for (int i = 0; i < table.highWater; ++i) {
    BlockEntry& entry = table.entries[static_cast<std::size_t>(i)];
    if (entry.inUse && entry.address == block) {
      std::free(entry.address);
      entry = BlockEntry{};
      // Clears the caller's own pointer, so that it does not go on pointing at freed memory.
      block = nullptr;
      return;
    }
  }
  // An address not in the table is not freed, and the caller's pointer stays as it was.
  BeepTenTimes();
}
