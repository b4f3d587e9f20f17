/*
 * Lets the user correct a short text by typing over it. EditField shows the text and reads an
 * entry, Underwrite lays that entry over it, and the result is shown again for the next pass,
 * until Enter alone accepts it or a one-character command takes its place.
 */
#include "run/field_editor.h"

#include <algorithm>

#include "run/console_window.h"
#include "support/text_utils.h"

namespace {

constexpr std::size_t kFieldMax = 63;

void PrintPassHelp(int pass) {
  if (pass != 3 && pass != 5 && pass != 7) return;
  EndLine();
  WriteText(" (use asterisks (*) to blank-out, delete, collapse, and shorten)");
  EndLine();
  if (pass == 5 || pass == 7) {
    WriteText(" (fill the entire field with spaces to restore the original text)");
    EndLine();
  }
}

bool IsFileNameWithExtension(const std::string& entry) {
  return entry.size() >= 4 && entry[entry.size() - 4] == '.';
}

// Lays the entry over the text: "*" erases, a blank keeps, anything else replaces.
void Underwrite(std::string entry, std::string& text) {
  // A shorter file name replaces the whole text: over "GAMES.PGN", "A.PGN" becomes "A.PGN****", so
  // no tail of the old name is left.
  if (IsFileNameWithExtension(entry) && entry.size() < text.size()) PadRightWith(entry, text.size(), '*');
  // Blanks typed at the end erase. This has to precede the padding below, whose blanks keep the
  // rest of the text.
  for (std::size_t i = entry.size(); i > 0 && entry[i - 1] == ' '; --i) entry[i - 1] = '*';
  std::size_t length = std::max(entry.size(), text.size());
  PadRight(text, length);
  PadRight(entry, length);
  for (std::size_t i = 0; i < length; ++i) {
    if (entry[i] == '*') {
      text[i] = ' ';
    } else if (entry[i] != ' ') {
      text[i] = entry[i];
    }
  }
  SqueezeBlanks(text);
}

}  // namespace

void PadRight(std::string& s, std::size_t n) { PadRightWith(s, n, ' '); }

// Cuts as well as pads: a string longer than n loses its end.
void PadRightWith(std::string& s, std::size_t n, char c) {
  if (n > kShortStringMax) n = kShortStringMax;
  s.resize(n, c);
}

void EditField(const std::string& label, std::string& text) {
  std::string shownLabel = label.substr(0, kFieldMax);
  CutTo(text, kFieldMax);
  const std::string startingText = text;
  std::string hint;
  EndLine();
  WriteText(" Underwrite with changes or press Enter to accept.");
  EndLine();
  for (int pass = 1;; ++pass) {
    PrintPassHelp(pass);
    EndLine();
    WriteText(" " + shownLabel + " > " + text + hint);
    EndLine();
    hint = " (press Enter if ok)";
    WriteText(" " + std::string(std::max<std::size_t>(shownLabel.size(), 1), ' ') + " > ");
    FlushConsole();
    std::string entry = ReadLine(kFieldMax);
    if (entry.empty()) return;
    if (entry.size() == 1 && std::string("*HhQq").find(entry[0]) != std::string::npos) {
      text = entry;
      UpperCase(text);
      return;
    }
    Underwrite(entry, text);
    CutTo(text, kFieldMax);
    // Goes back to the text EditField was given, not to that of the last pass.
    if (text.empty()) text = startingText;
  }
}
