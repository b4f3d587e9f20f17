#include "support/memory_requests.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> refused{0};

// The allocator's thresholds are fixed before the first request. Left to
// itself it raises them with every large block given back, until blocks
// of up to 32 MB come from its heaps and up to 64 MB of each thread's heap
// stays with the process when it is freed; the tables of a large run are
// hundreds of such blocks, dropped between phases.
constexpr int kMappedBlock = 4 << 20;
constexpr int kKeptTop = 1 << 20;
const bool thresholdsFixed = mallopt(M_MMAP_THRESHOLD, kMappedBlock) == 1 && mallopt(M_TRIM_THRESHOLD, kKeptTop) == 1;

void* Allocate(std::size_t bytes) {
  if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
  RefuseMemory(bytes);
}

void* AllocateAligned(std::size_t bytes, std::align_val_t alignment) {
  void* p = nullptr;
  if (posix_memalign(&p, static_cast<std::size_t>(alignment), bytes == 0 ? 1 : bytes) == 0) return p;
  RefuseMemory(bytes);
}

}  // namespace

void RefuseMemory(std::size_t bytes) {
  refused.store(bytes);
  throw std::bad_alloc();
}

std::size_t RefusedMemory() { return refused.load(); }

void ReturnFreedMemory() { malloc_trim(0); }

// The program's operator new: the standard one's, but a refusal is noted.
// Every form of new and delete is replaced, so that all of them take their
// memory from malloc and give it back with free.
void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void* operator new(std::size_t bytes, std::align_val_t alignment) { return AllocateAligned(bytes, alignment); }
void* operator new[](std::size_t bytes, std::align_val_t alignment) { return AllocateAligned(bytes, alignment); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes == 0 ? 1 : bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes == 0 ? 1 : bytes); }
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  void* p = nullptr;
  return posix_memalign(&p, static_cast<std::size_t>(alignment), bytes == 0 ? 1 : bytes) == 0 ? p : nullptr;
}
void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
  return operator new(bytes, alignment, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
