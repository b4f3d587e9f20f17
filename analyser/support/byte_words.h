#pragma once
// Tests on eight bytes at a time, for the scans that look at every byte of
// a games file: a word that holds none of the bytes looked for is passed
// over at once. The tests say whether a word holds such a byte, not where.
#include <bit>
#include <cstdint>
#include <cstring>

constexpr uint64_t kByteOnes = 0x0101010101010101ULL;
constexpr uint64_t kByteHighs = 0x8080808080808080ULL;

inline uint64_t LoadWord(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The word with its first n bytes in memory order kept and the others
// zero, for n from 0 to 8: what copying those bytes into a zero word gives.
inline uint64_t FirstBytes(uint64_t word, int n) {
  if (n >= 8) return word;
  const int shift = 8 * n;
  return word & (std::endian::native == std::endian::little ? (uint64_t{1} << shift) - 1 : ~(~uint64_t{0} >> shift));
}

// c in every byte of a word.
inline uint64_t SpreadByte(char c) { return kByteOnes * static_cast<unsigned char>(c); }

inline bool HasZeroByte(uint64_t word) { return ((word - kByteOnes) & ~word & kByteHighs) != 0; }

// Whether a byte of word is below n, for n at most 128.
inline bool HasByteBelow(uint64_t word, unsigned n) { return ((word - kByteOnes * n) & ~word & kByteHighs) != 0; }

inline bool HasByte(uint64_t word, char c) { return HasZeroByte(word ^ SpreadByte(c)); }

// Whether first stands directly before second in one of the eight pairs
// that begin at p; reads the nine bytes from p.
inline bool HasPair(const char* p, char first, char second) {
  return HasZeroByte((LoadWord(p) ^ SpreadByte(first)) | (LoadWord(p + 1) ^ SpreadByte(second)));
}
