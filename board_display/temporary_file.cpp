#include "temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kNamingAttempts = 100;
constexpr char kNamePrefix[] = ".quarnel-";

// The name of a temporary file of this run: ".quarnel-PID-N", so that a
// later run can tell whether the run that made it is still alive.
std::string OwnName(const std::string& directory, int attempt) {
  return directory + kNamePrefix + std::to_string(getpid()) + "-" + std::to_string(attempt);
}

// Gives a temporary file the first of this run's names that is free;
// make(name) makes the file at name and returns 0 or its errno.
template <class Make>
int TakeOwnName(const std::string& directory, std::string& taken, const Make& make) {
  for (int attempt = 0; attempt < kNamingAttempts; ++attempt) {
    std::string name = OwnName(directory, attempt);
    const int error = make(name);
    if (error == 0) {
      taken = name;
      return 0;
    }
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// The digits at text as a number with no leading zero, below limit; text
// moves past them. -1 when there are none or the number is out of range.
long Number(const char*& text, long limit) {
  if (*text < '0' || *text > '9' || (text[0] == '0' && text[1] >= '0' && text[1] <= '9')) return -1;
  long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value >= limit) return -1;
  }
  return value;
}

// The process id in a name that OwnName makes, or 0 for any other name.
pid_t ProcessOfName(const char* name) {
  if (std::strncmp(name, kNamePrefix, sizeof kNamePrefix - 1) != 0) return 0;
  const char* at = name + sizeof kNamePrefix - 1;
  const long pid = Number(at, 1L << 31);
  if (pid <= 0 || *at++ != '-') return 0;
  if (Number(at, kNamingAttempts) < 0 || *at != '\0') return 0;
  return static_cast<pid_t>(pid);
}

// Whether the entry of the folder is a temporary file that a killed run of
// this user left: its process is gone, and no process holds the lock that
// every run keeps on its temporary files (one in another PID namespace, or
// on another machine sharing the folder, may bear the same id).
bool IsLeftover(int folder, const char* name) {
  const pid_t pid = ProcessOfName(name);
  if (pid == 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) return false;
  const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool left = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                    flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return left;
}

void RemoveLeftovers(const std::string& directory) {
  DIR* folder = opendir(directory.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = readdir(folder)) {
    if (IsLeftover(dirfd(folder), entry->d_name)) unlinkat(dirfd(folder), entry->d_name, 0);
  }
  closedir(folder);
}

// Gives an unnamed temporary file a name of its own in the directory, so
// that it can take the file's place.
int NameTemporary(const std::string& directory, TemporaryFile& temp) {
  if (!temp.name.empty()) return 0;
  const std::string source = "/proc/self/fd/" + std::to_string(temp.fd);
  return TakeOwnName(directory, temp.name, [&](const std::string& name) {
    return linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  });
}

// A temporary file with a name from the start, where the file system has no
// unnamed ones. It starts private; a new file gets the mode any new file of
// the user gets.
int CreateNamedTemporary(const std::string& directory, TemporaryFile& temp) {
  const int error = TakeOwnName(directory, temp.name, [&](const std::string& name) {
    temp.fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return temp.fd >= 0 ? 0 : errno;
  });
  if (error != 0) return error;
  mode_t mask = umask(0);
  umask(mask);
  return fchmod(temp.fd, 0666 & ~mask) == 0 ? 0 : errno;
}

}  // namespace

std::string TargetOf(const std::string& name) {
  char* real = realpath(name.c_str(), nullptr);
  if (real == nullptr) return name;
  std::string target = real;
  std::free(real);
  return target;
}

std::string DirectoryOf(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? "./" : target.substr(0, slash + 1);
}

int CreateTemporary(const std::string& directory, TemporaryFile& temp) {
  RemoveLeftovers(directory);
  temp.fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (temp.fd < 0) {
    if (const int error = CreateNamedTemporary(directory, temp); error != 0) return error;
  }
  // Held until the file is closed: it tells a later run that this file is
  // no leftover. The unnamed file takes it before it has a name. Where the
  // file system locks nothing, a later run cannot take its lock either and
  // so removes nothing.
  const int locked = flock(temp.fd, LOCK_SH);
  static_cast<void>(locked);
  return 0;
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

int CompleteTemporary(const std::string& directory, TemporaryFile& temp) {
  if (fsync(temp.fd) != 0) return errno;
  return NameTemporary(directory, temp);
}

void DiscardTemporary(TemporaryFile& temp) {
  if (!temp.name.empty()) unlink(temp.name.c_str());
  if (temp.fd >= 0) close(temp.fd);
  temp = TemporaryFile{};
}
