#include "replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "regular_file.h"

namespace {

// Whether the named file exists; -1 with errno set when it does but may not
// be replaced: a folder, a device, or a file the user made read-only.
int Existing(const std::string& target, struct stat& info) {
  int fd = OpenRegularFile(target, O_WRONLY);
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  const int known = fstat(fd, &info);
  const int error = errno;
  close(fd);
  errno = error;
  return known == 0 ? 1 : -1;
}

// A failed step closes the temporary file without a stream over it.
bool Failed(ReplacedFile& out, int error, std::string& reason) {
  reason = std::strerror(error);
  AbandonReplacedFile(out);
  return false;
}

}  // namespace

bool BeginReplacedFile(const std::string& name, ReplacedFile& out, std::string& reason) {
  out = ReplacedFile{};
  out.target = TargetOf(name);
  out.directory = DirectoryOf(out.target);
  struct stat old {};
  const int existing = Existing(out.target, old);
  if (existing < 0) return Failed(out, errno, reason);
  if (int error = CreateTemporary(out.directory, out.temp); error != 0) return Failed(out, error, reason);
  if (existing == 1) {
    if (int error = KeepOwnerAndMode(out.temp.fd, old); error != 0) return Failed(out, error, reason);
  }
  out.file = fdopen(out.temp.fd, "wb");
  if (out.file == nullptr) return Failed(out, errno, reason);
  return true;
}

bool FinishReplacedFile(ReplacedFile& out, std::string& reason) {
  int error = 0;
  if (std::fflush(out.file) != 0) {
    error = errno;
  } else if (std::ferror(out.file) != 0) {
    error = EIO;  // an earlier write failed
  }
  if (error == 0) error = CompleteTemporary(out.directory, out.temp);
  if (error == 0 && std::rename(out.temp.name.c_str(), out.target.c_str()) != 0) error = errno;
  if (error != 0) return Failed(out, error, reason);
  out.temp.name.clear();  // it is the named file now
  AbandonReplacedFile(out);
  return true;
}

void AbandonReplacedFile(ReplacedFile& out) {
  if (out.file != nullptr) {
    std::fclose(out.file);
    out.temp.fd = -1;  // closed with the stream
    out.file = nullptr;
  }
  DiscardTemporary(out.temp);
}
