#include <gtest/gtest.h>

#include "support/case_folding.h"

namespace {

TEST(CaseFolding, FoldsEveryScriptAndKeepsBytesOfNoSequence) {
  const std::pair<std::string, std::string> cases[] = {
      {"Anderssen, ADOLF 1851", "anderssen, adolf 1851"},
      {"Ánderßen", "ánderßen"},
      {"ẞ", "ß"},                           // capital sharp s: its small letter, not "ss"
      {"\u212A", "k"},                      // Kelvin sign: three bytes to one
      {"\u01C4 \u01C5 \u01C6", "\u01C6 \u01C6 \u01C6"},  // capital, title case and small DŽ
      {"\u0130", "\u0130"},                 // dotted I folds to two code points: kept
      {"ΣΟΦΊΑ σοφίας", "σοφία σοφίασ"},    // final sigma too
      {"\U00010400", "\U00010428"},         // Deseret: four bytes
      {"\U0001E921", "\U0001E943"},         // Adlam: the last pair of the table
      // Bytes of no well-formed sequence stand for themselves.
      {"\xC3", "\xC3"},
      {"\xC3(A", "\xC3(a"},
      {"\xC0\x81X", "\xC0\x81x"},           // overlong
      {"\xED\xA0\x80", "\xED\xA0\x80"},     // surrogate
      {"M\xDCLLER", "m\xDCller"},           // Latin-1: ASCII letters only
      {"", ""},
  };
  for (const auto& [text, folded] : cases) {
    EXPECT_EQ(FoldCase(text), folded) << text;
  }
}

}  // namespace
