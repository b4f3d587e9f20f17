#pragma once
// UTF-8 sequences in texts that are bytes: a sequence is read only where it
// is well formed, and every other byte stands for itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts at text[at], 0 where none does (an ASCII byte included).
std::size_t MultiByteLength(std::string_view text, std::size_t at);
// The code point of the well-formed sequence of length bytes at text[at].
char32_t DecodeSequence(std::string_view text, std::size_t at, std::size_t length);
// Appends the code point in UTF-8.
void AppendUtf8(std::string& text, char32_t code);
