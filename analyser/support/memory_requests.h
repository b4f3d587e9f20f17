#pragma once
// Memory that cannot be had ends the run in one place, which names the size
// asked for: every request refused, by operator new or by the allocators of
// the large tables, notes its size before std::bad_alloc is thrown, on
// whatever thread it was made.
#include <cstddef>

// Notes the request of bytes as refused and throws std::bad_alloc.
[[noreturn]] void RefuseMemory(std::size_t bytes);
// The bytes of the last request refused; 0 while none was.
std::size_t RefusedMemory();
// Hands the pages of memory given back meanwhile to the system. Blocks of
// less than a few megabytes are kept by the allocator for later requests,
// where a run that has dropped a table of many of them needs none.
void ReturnFreedMemory();
