#include "temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kNamingAttempts = 100;

// Gives an unnamed temporary file a name of its own in the directory, so
// that it can take the file's place.
int NameTemporary(const std::string& directory, TemporaryFile& temp) {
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
  temp.fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (temp.fd >= 0) return 0;
  std::string pattern = directory + ".quarnel-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  temp.fd = mkostemp(name.data(), O_CLOEXEC);
  if (temp.fd < 0) return errno;
  temp.name = name.data();
  // A named temporary file starts private; a new file gets the mode any
  // new file of the user gets.
  mode_t mask = umask(0);
  umask(mask);
  return fchmod(temp.fd, 0666 & ~mask) == 0 ? 0 : errno;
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
