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
