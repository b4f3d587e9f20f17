#pragma once
// Character classes of move text: files are lower-case letters only.
#include <cstdint>

constexpr bool IsFileLetter(char c) { return c >= 'a' && c <= 'h'; }
constexpr bool IsRankDigit(char c) { return c >= '1' && c <= '8'; }
constexpr char FileLetter(int file) { return static_cast<char>('a' + file - 1); }
constexpr char RankDigit(int rank) { return static_cast<char>('0' + rank); }
// The letter of piece kind 1 to 6 (a pawn's "P" is never written in move text).
constexpr char PieceLetter(uint8_t kind) { return " PNBRQK"[kind]; }
