#pragma once
// Saving the browser's line, alone or with a game, to the line file. The
// newest entry comes first: the entry is put in front of the old content.
#include <string>

#include "run/line_file_update.h"

// Lets the user edit the line file name until it is usable; "Q" ends the program.
void ChooseLineFile();
// Saves one entry; gameText is null when only the line is saved. A save that
// fails says why and leaves the line file as it was.
void SaveLine(const std::string& lineText, const std::string* gameText);
// Asks what to do when the named line file exists: false when the user
// cancels, else old tells what becomes of the file's content.
bool OpenLineFile(const std::string& name, OldContent& old);
// The line text as the file holds it: every CR followed by a LF.
std::string LineFileForm(const std::string& lineText);
