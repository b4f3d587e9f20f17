#pragma once
// The tree browser walks the analysed tree one ply at a time; BrowseTree
// (run/run_phases.h) is its entry. Declared here: how a typed entry is read.
#include <cstdint>
#include <string>

enum class EntryKind { Choice, Command, OutOfRange, NotSingle };

struct BrowserEntry {
  EntryKind kind;
  int16_t choice;  // Choice: 0 leaves, 1 to the number of candidates chooses
  char command;    // Command: the character in upper case
  std::string text;  // NotSingle: the entry as typed
};

// An empty entry counts as 1; digits only are a choice when at most the
// number of candidates; any other entry must be a single character.
BrowserEntry ClassifyEntry(std::string entry, int16_t candidates);
