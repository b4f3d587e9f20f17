#pragma once
// Case ignored in any script: Unicode's simple case folding, which maps each
// code point to one ("Á" and "á" to "á", "ẞ" to "ß", "Σ", "σ" and "ς" to
// "σ"), the same whatever the locale.
#include <string>
#include <string_view>

// The text with every well-formed UTF-8 character folded. A byte of no
// well-formed sequence (a text in an 8-bit code page) is kept, but for the
// ASCII letters, which fold to lower case.
std::string FoldCase(std::string_view text);
