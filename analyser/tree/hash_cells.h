#pragma once
// Where the hash indexes of the tables place a key, and when they grow. An
// index of any size places a key by the upper half of the product of its
// 32-bit hash and the size, so that it can grow by half instead of
// doubling; it grows once two thirds full. So an index is 44 to 67 % full
// between growths, not 25 to 50 %, and a probe of the cells that follow
// one another from the home cell still ends within a few.
#include <cstddef>
#include <cstdint>

inline std::size_t HomeCell(uint32_t hash, std::size_t cells) {
  return static_cast<std::size_t>((static_cast<uint64_t>(hash) * cells) >> 32);
}
inline std::size_t NextCell(std::size_t i, std::size_t cells) { return i + 1 == cells ? 0 : i + 1; }
inline bool IndexFull(std::size_t used, std::size_t cells) { return used * 3 >= cells * 2; }
inline std::size_t GrownSize(std::size_t cells) { return cells + cells / 2; }
// The size a full index of cells grows to with used cells taken and about
// expected more to come: large enough for them all where that is at most
// four times its size, so that it grows once, not at every half, and a
// guess that is too large costs little.
inline std::size_t GrownSizeFor(std::size_t used, std::size_t expected, std::size_t cells) {
  std::size_t size = cells;
  while (IndexFull(used, size) || (IndexFull(used + expected, size) && size < 4 * cells)) size = GrownSize(size);
  return size;
}
