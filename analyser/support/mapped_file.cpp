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

#include "support/worker_threads.h"

namespace {

// The mappings a bus error may come from: those the run holds at once (the
// games file, a tree file). A read of a page the file no longer reaches
// raises SIGBUS on the reading thread; the handler puts zero pages, of the
// mapping's protection, in the place of the mapping from there to its end
// and the read goes on. Reads of a mapping cost nothing more than they did,
// on any number of threads.
//
// A guard is changed only under the lock, its sequence odd meanwhile: the
// handler, which takes no lock, passes over a guard it did not see whole.
struct Guard {
  std::atomic<unsigned> sequence{0};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};  // 0 while the guard is free
  std::atomic<int> protection{PROT_NONE};
  std::atomic<bool> cut{false};
};
constexpr int kGuards = 4;
Guard guards[kGuards];
std::mutex guardsChanging;
std::uintptr_t pageSize = 4096;
struct sigaction previousAction {};

// Puts zero pages in the place of the guarded mapping that holds at, from
// its page on; false when no guard holds it.
bool ZeroFrom(std::uintptr_t at) {
  for (Guard& guard : guards) {
    const unsigned sequence = guard.sequence.load();
    const std::uintptr_t begin = guard.begin.load();
    const std::uintptr_t end = guard.end.load();
    const int protection = guard.protection.load();
    if (sequence % 2 != 0 || guard.sequence.load() != sequence || at < begin || at >= end) continue;
    const std::uintptr_t page = at & ~(pageSize - 1);
    // The system call itself: safe in a signal handler, and the pages change
    // under the readers as the file's own did, which a sanitizer's wrapper
    // of mmap would take for a write of this thread.
    const long zeros = syscall(SYS_mmap, page, end - page, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros != static_cast<long>(page)) return false;
    guard.cut.store(true);
    return true;
  }
  return false;
}

void OnBusError(int signal, siginfo_t* info, void*) {
  if (ZeroFrom(reinterpret_cast<std::uintptr_t>(info->si_addr))) return;
  // Not a read of a guarded file: the fault is what it was, and the read is
  // tried again under the handler there was before.
  sigaction(signal, &previousAction, nullptr);
}

void InstallHandler() {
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

// Sets the guard under the lock, so that the handler never sees half of it.
void SetGuard(Guard& guard, std::uintptr_t begin, std::uintptr_t end, int protection) {
  guard.sequence.fetch_add(1);
  guard.begin.store(begin);
  guard.end.store(end);
  guard.protection.store(protection);
  guard.cut.store(false);
  guard.sequence.fetch_add(1);
}

// The guard of the mapping at bytes, or null; under the lock.
Guard* GuardOf(const void* bytes) {
  const auto at = reinterpret_cast<std::uintptr_t>(bytes);
  for (Guard& guard : guards) {
    if (guard.end.load() != 0 && guard.begin.load() == at) return &guard;
  }
  return nullptr;
}

// False when every guard is in use.
bool TakeGuard(const void* bytes, std::size_t size, int protection) {
  InstallHandler();
  const std::lock_guard<std::mutex> lock(guardsChanging);
  for (Guard& guard : guards) {
    if (guard.end.load() != 0) continue;
    const auto at = reinterpret_cast<std::uintptr_t>(bytes);
    SetGuard(guard, at, at + size, protection);
    return true;
  }
  return false;
}

void FreeGuard(const void* bytes) {
  const std::lock_guard<std::mutex> lock(guardsChanging);
  if (Guard* guard = GuardOf(bytes)) SetGuard(*guard, 0, 0, PROT_NONE);
}

}  // namespace

bool SameFileTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

void* MapGuarded(int fd, std::size_t size, int protection) {
  void* at = mmap(nullptr, size, protection, MAP_PRIVATE, fd, 0);
  if (at == MAP_FAILED) return nullptr;
  if (!TakeGuard(at, size, protection)) {
    munmap(at, size);
    errno = EMFILE;
    return nullptr;
  }
  return at;
}

void UnmapGuarded(void* bytes, std::size_t size) {
  FreeGuard(bytes);
  munmap(bytes, size);
}

bool CutSeen(const void* bytes) {
  const std::lock_guard<std::mutex> lock(guardsChanging);
  const Guard* guard = GuardOf(bytes);
  return guard != nullptr && guard->cut.load();
}

bool MapFile(int fd, MappedFile& file) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size <= 0) {
    const int error = info.st_size <= 0 ? EINVAL : errno;
    close(fd);
    errno = error;
    return false;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  void* at = MapGuarded(fd, size, PROT_READ);
  if (at == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  file.bytes = static_cast<const char*>(at);
  file.size = size;
  file.fd = fd;
  file.modified = info.st_mtim;
  return true;
}

void UnmapFile(MappedFile& file) {
  if (file.bytes == nullptr) return;
  UnmapGuarded(const_cast<char*>(file.bytes), file.size);
  close(file.fd);
  file = MappedFile{};
}

void ReleaseMappedPages(const MappedFile& file, std::size_t from, std::size_t to) {
  const auto begin = reinterpret_cast<std::uintptr_t>(file.bytes);
  const std::uintptr_t first = (begin + from + pageSize - 1) & ~(pageSize - 1);
  const std::uintptr_t last = (begin + std::min(to, file.size)) & ~(pageSize - 1);
  if (file.bytes == nullptr || last <= first) return;
  // Clearing the page table entries of a whole file takes tens of
  // milliseconds on one thread: a large range is shared among the cores.
  constexpr std::uintptr_t kBytesPerThread = std::uintptr_t{32} << 20;
  const std::uintptr_t pages = (last - first) / pageSize;
  const auto parts = static_cast<int>(
      std::min<std::uintptr_t>(static_cast<std::uintptr_t>(WorkerThreads()), (last - first) / kBytesPerThread + 1));
  OnParts(parts, [&](int k) {
    const std::uintptr_t partFrom = first + pages * k / parts * pageSize;
    const std::uintptr_t partTo = first + pages * (k + 1) / parts * pageSize;
    if (partTo > partFrom) madvise(reinterpret_cast<void*>(partFrom), partTo - partFrom, MADV_DONTNEED);
  });
}

std::string FileChange(const MappedFile& file) {
  struct stat info {};
  if (fstat(file.fd, &info) != 0) return std::string("cannot be checked: ") + std::strerror(errno);
  const auto now = static_cast<std::size_t>(info.st_size);
  const bool cut = CutSeen(file.bytes);
  if (now < file.size) return "shrank from " + std::to_string(file.size) + " to " + std::to_string(now) + " bytes";
  if (now > file.size) return "grew from " + std::to_string(file.size) + " to " + std::to_string(now) + " bytes";
  if (cut || !SameFileTime(info.st_mtim, file.modified)) return "was written to";
  return "";
}
