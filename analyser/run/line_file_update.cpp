#include "run/line_file_update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "support/file_services.h"

namespace {

constexpr std::size_t kCopyBlock = 1 << 16;
constexpr int kNamingAttempts = 100;

// The new content while it is written: an unnamed file where the file system
// has them (a killed run leaves nothing), else a named one of its own.
struct Temporary {
  int fd = -1;
  std::string name;  // empty while the file has no name
};

// The file the name leads to: a symlinked line file is updated at its target.
std::string TargetOf(const std::string& name) {
  char* real = realpath(name.c_str(), nullptr);
  if (real == nullptr) return name;
  std::string target = real;
  std::free(real);
  return target;
}

std::string DirectoryOf(const std::string& target) {
  std::string directory = DirectoryPart(target);
  return directory.empty() ? "./" : directory;
}

// Opens the existing file at target and takes the exclusive lock on it;
// -1 with errno set otherwise (ENOENT when there is no file). Opening it
// for writing, though the update never writes through it, keeps a file the
// user made read-only from being replaced.
int LockExisting(const std::string& target, struct stat& info) {
  for (;;) {
    int fd = OpenRegularFile(target, O_RDWR);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX) != 0 || fstat(fd, &info) != 0) {
      int error = errno;
      close(fd);
      errno = error;
      return -1;
    }
    // Another run may have put a new file in its place while this one
    // waited for the lock: that file is the one to lock.
    struct stat now {};
    if (stat(target.c_str(), &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino) return fd;
    close(fd);
  }
}

int CreateTemporary(const std::string& directory, Temporary& temp) {
  temp.fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (temp.fd >= 0) return 0;
  std::string pattern = directory + ".quarnel-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  temp.fd = mkostemp(name.data(), O_CLOEXEC);
  if (temp.fd < 0) return errno;
  temp.name = name.data();
  // A named temporary file starts private; a new line file gets the mode
  // any new file of the user gets.
  mode_t mask = umask(0);
  umask(mask);
  return fchmod(temp.fd, 0666 & ~mask) == 0 ? 0 : errno;
}

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// The old content goes across byte for byte, whatever its bytes and lines.
int CopyAll(int from, int to) {
  std::vector<char> block(kCopyBlock);
  for (;;) {
    ssize_t got = read(from, block.data(), block.size());
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (int error = WriteAll(to, block.data(), static_cast<std::size_t>(got)); error != 0) return error;
  }
}

int KeepOwnerAndMode(int fd, const struct stat& old) {
  // The owner first, since changing it may clear set-id bits of the mode.
  // A file of another user keeps at least its group where that is allowed.
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    int groupKept = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    static_cast<void>(groupKept);
  }
  return fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

// Gives an unnamed temporary file a name of its own in the directory, so
// that it can take the line file's place.
int NameTemporary(const std::string& directory, Temporary& temp) {
  if (!temp.name.empty()) return 0;
  std::string source = "/proc/self/fd/" + std::to_string(temp.fd);
  for (int attempt = 0; attempt < kNamingAttempts; ++attempt) {
    std::string name = directory + ".quarnel-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp.name = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// A new file never replaces one that appeared meanwhile: link() refuses.
int PutInPlace(Temporary& temp, const std::string& target, bool replacing) {
  int result = replacing ? rename(temp.name.c_str(), target.c_str()) : link(temp.name.c_str(), target.c_str());
  int error = result == 0 ? 0 : errno;
  if (replacing && error == 0) temp.name.clear();
  return error;
}

void Discard(Temporary& temp) {
  if (!temp.name.empty()) unlink(temp.name.c_str());
  if (temp.fd >= 0) close(temp.fd);
}

// One attempt; lostRace is set when a new file could not be put in place
// because another run had just created it.
int UpdateOnce(const std::string& target, const std::string& entry, OldContent old, std::string& status,
               bool& lostRace) {
  struct stat info {};
  int locked = LockExisting(target, info);
  if (locked < 0 && errno != ENOENT) return errno;
  bool existing = locked >= 0;
  std::string directory = DirectoryOf(target);
  Temporary temp;
  int error = CreateTemporary(directory, temp);
  if (error == 0) error = WriteAll(temp.fd, entry.data(), entry.size());
  if (error == 0 && existing && old == OldContent::Kept) error = CopyAll(locked, temp.fd);
  if (error == 0 && existing) error = KeepOwnerAndMode(temp.fd, info);
  if (error == 0 && fsync(temp.fd) != 0) error = errno;
  if (error == 0) error = NameTemporary(directory, temp);
  if (error == 0) {
    error = PutInPlace(temp, target, existing);
    lostRace = !existing && error == EEXIST;
  }
  Discard(temp);
  if (existing) close(locked);
  if (error == 0) status = !existing ? "written" : old == OldContent::Kept ? "prepended" : "created";
  return error;
}

}  // namespace

int UpdateLineFile(const std::string& name, const std::string& entry, OldContent old, std::string& status) {
  std::string target = TargetOf(name);
  int error = 0;
  bool lostRace = true;
  // A file another run created in the meantime is then updated like any
  // existing one.
  for (int attempt = 0; attempt < 3 && lostRace; ++attempt) {
    lostRace = false;
    error = UpdateOnce(target, entry, old, status, lostRace);
  }
  return error;
}
