#include "support/mapped_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// The mapping a bus error may come from: the latest one made. A read of a
// page the file no longer reaches raises SIGBUS on the reading thread; the
// handler puts zero pages in the place of the mapping from there to its end
// and the read goes on. Reads of the mapping cost nothing more than they
// did, on any number of threads.
std::atomic<std::uintptr_t> guardedBegin{0};
std::atomic<std::uintptr_t> guardedEnd{0};
std::atomic<bool> cutSeen{false};
std::uintptr_t pageSize = 4096;
struct sigaction previousAction {};

void OnBusError(int signal, siginfo_t* info, void*) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const std::uintptr_t begin = guardedBegin.load();
  const std::uintptr_t end = guardedEnd.load();
  if (at >= begin && at < end) {
    const std::uintptr_t page = at & ~(pageSize - 1);
    // The system call itself: safe in a signal handler, and the pages change
    // under the readers as the file's own did, which a sanitizer's wrapper
    // of mmap would take for a write of this thread.
    const long zeros = syscall(SYS_mmap, page, end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == static_cast<long>(page)) {
      cutSeen.store(true);
      return;
    }
  }
  // Not a read of the file: the fault is what it was, and the read is tried
  // again under the handler there was before.
  sigaction(signal, &previousAction, nullptr);
}

void GuardBusErrors() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousAction);
  });
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

bool MapFile(int fd, MappedFile& file) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size <= 0) {
    const int error = info.st_size <= 0 ? EINVAL : errno;
    close(fd);
    errno = error;
    return false;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  GuardBusErrors();
  void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (at == MAP_FAILED) {
    const int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  file.bytes = static_cast<const char*>(at);
  file.size = size;
  file.fd = fd;
  file.modified = info.st_mtim;
  cutSeen.store(false);
  guardedEnd.store(0);
  guardedBegin.store(reinterpret_cast<std::uintptr_t>(at));
  guardedEnd.store(reinterpret_cast<std::uintptr_t>(at) + size);
  return true;
}

void UnmapFile(MappedFile& file) {
  if (file.bytes == nullptr) return;
  if (guardedBegin.load() == reinterpret_cast<std::uintptr_t>(file.bytes)) {
    guardedEnd.store(0);
    guardedBegin.store(0);
  }
  munmap(const_cast<char*>(file.bytes), file.size);
  close(file.fd);
  file = MappedFile{};
}

void ReleaseMappedPages(const MappedFile& file, std::size_t from, std::size_t to) {
  const auto begin = reinterpret_cast<std::uintptr_t>(file.bytes);
  const std::uintptr_t first = (begin + from + pageSize - 1) & ~(pageSize - 1);
  const std::uintptr_t last = (begin + std::min(to, file.size)) & ~(pageSize - 1);
  if (file.bytes == nullptr || last <= first) return;
  madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

std::string FileChange(const MappedFile& file) {
  struct stat info {};
  if (fstat(file.fd, &info) != 0) return std::string("cannot be checked: ") + std::strerror(errno);
  const auto now = static_cast<std::size_t>(info.st_size);
  const bool cut = cutSeen.load() && guardedBegin.load() == reinterpret_cast<std::uintptr_t>(file.bytes);
  if (now < file.size) return "shrank from " + std::to_string(file.size) + " to " + std::to_string(now) + " bytes";
  if (now > file.size) return "grew from " + std::to_string(file.size) + " to " + std::to_string(now) + " bytes";
  if (cut || !SameTime(info.st_mtim, file.modified)) return "was written to";
  return "";
}
