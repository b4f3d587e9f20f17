/*
 * Folds text in one pass, using a sorted table searched by bisection for multi-byte characters and
 * plain arithmetic for single bytes. The result may differ in length from the input, so offsets
 * into one do not carry over to the other.
 */
#include "support/case_folding.h"

#include <algorithm>
#include <iterator>

#include "support/utf8_text.h"

namespace {

struct FoldedPair {
  char32_t code;
  char32_t folded;
};

constexpr FoldedPair kFolding[] = {
#include "support/case_folding_table.inc"
};
// lower_bound needs the table in ascending order, so an unsorted table stops the build.
static_assert(std::is_sorted(std::begin(kFolding), std::end(kFolding),
                             [](const FoldedPair& a, const FoldedPair& b) { return a.code < b.code; }));

// The folded form of one code point; the code point itself where it folds
// to none.
char32_t FoldedCodePoint(char32_t code) {
  const FoldedPair* found = std::lower_bound(std::begin(kFolding), std::end(kFolding), code,
                                             [](const FoldedPair& pair, char32_t c) { return pair.code < c; });
  // lower_bound gives the first entry not below code, which may be a different code point or the
  // end.
  return found != std::end(kFolding) && found->code == code ? found->folded : code;
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = MultiByteLength(text, at);
    if (length == 0) {
      const char c = text[at++];
      folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      continue;
    }
    AppendUtf8(folded, FoldedCodePoint(DecodeSequence(text, at, length)));
    at += length;
  }
  return folded;
}
