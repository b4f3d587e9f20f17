/*
 * Output goes to a hidden temporary file beside the target, and one rename at the end swaps it in.
 * BeginReplacedFile opens the stream the caller writes through; then either FinishReplacedFile or
 * AbandonReplacedFile closes it.
 */
#include "support/replaced_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/file_services.h"

namespace {

std::string Reason() { return std::strerror(errno); }

// The permissions a newly created file gets under the user's umask.
mode_t NewFileMode() {
  // The mask can be read only by setting it, so it is put back at once; a mask of 022 gives 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool BeginReplacedFile(const std::string& name, ReplacedFile& out, std::string& reason) {
  out = ReplacedFile{name, {}, nullptr};
  std::string folder = DirectoryPart(name);
  std::string base = name.substr(folder.size());
  // Beside the named file, so that the closing rename never crosses file systems.
  std::string pattern = folder + "." + base + ".XXXXXX";
  int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    reason = Reason();
    return false;
  }
  out.tempName = pattern;
  // mkstemp creates the file as 0600, and the rename would carry that over to the named file.
  fchmod(descriptor, NewFileMode());
  out.file = fdopen(descriptor, "wb");
  if (out.file == nullptr) {
    reason = Reason();
    close(descriptor);
    std::remove(out.tempName.c_str());
    return false;
  }
  return true;
}

bool FinishReplacedFile(ReplacedFile& out, std::string& reason) {
  bool written = std::fflush(out.file) == 0 && std::ferror(out.file) == 0;
  if (!written) reason = Reason();
  // Closing can still report a write error; an earlier reason is kept.
  if (std::fclose(out.file) != 0 && written) {
    written = false;
    reason = Reason();
  }
  out.file = nullptr;
  if (written && std::rename(out.tempName.c_str(), out.name.c_str()) != 0) {
    written = false;
    reason = Reason();
  }
  if (!written) std::remove(out.tempName.c_str());
  return written;
}

void AbandonReplacedFile(ReplacedFile& out) {
  if (out.file != nullptr) std::fclose(out.file);
  out.file = nullptr;
  std::remove(out.tempName.c_str());
}
