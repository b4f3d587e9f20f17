#pragma once
// The banner, the games-file and plies questions, and the placing of
// relative file names in the program directory, which is the current one.
#include <string>

void ShowBanner();
void RunStartupDialogue();
// Rewrites the entry in place; returns the run option 1 to 3, or 0 when
// the entry was rejected (after the help was shown).
int CheckRunEntry(std::string& entry);
std::string ResolveName(const std::string& name);
