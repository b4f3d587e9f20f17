#include "run/line_file_update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "support/file_services.h"
#include "temporary_file.h"

namespace {

constexpr std::size_t kCopyBlock = 1 << 16;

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
    const std::string_view bytes(block.data(), static_cast<std::size_t>(got));
    if (int error = WriteAll(to, bytes); error != 0) return error;
  }
}

// A new file never replaces one that appeared meanwhile: link() refuses.
int PutInPlace(TemporaryFile& temp, const std::string& target, bool replacing) {
  int result = replacing ? rename(temp.name.c_str(), target.c_str()) : link(temp.name.c_str(), target.c_str());
  int error = result == 0 ? 0 : errno;
  if (replacing && error == 0) temp.name.clear();
  return error;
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
  TemporaryFile temp;
  int error = CreateTemporary(directory, temp);
  if (error == 0) error = WriteAll(temp.fd, entry);
  if (error == 0 && existing && old == OldContent::Kept) error = CopyAll(locked, temp.fd);
  if (error == 0 && existing) error = KeepOwnerAndMode(temp.fd, info);
  if (error == 0) error = CompleteTemporary(directory, temp);
  if (error == 0) {
    error = PutInPlace(temp, target, existing);
    lostRace = !existing && error == EEXIST;
  }
  DiscardTemporary(temp);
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
