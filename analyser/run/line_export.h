#pragma once
// Saving the browser's line, alone or with a game, to the line file. The
// newest entry comes first: after the first save an entry is written to the
// work file "~inesQ7.txt", the old content is copied after it, and the work
// file then replaces the line file.
#include <cstdio>
#include <string>

// Lets the user edit the line file name until it is usable; "Q" ends the program.
void ChooseLineFile();
// Saves one entry; gameText is null when only the line is saved.
void SaveLine(const std::string& lineText, const std::string* gameText);
// Opens the named line file for writing, asking first what to do when it
// exists. On success file is open and status is "written", "created" or
// "appended".
bool OpenLineFile(std::FILE*& file, const std::string& name, std::string& status);
// The line text as the file holds it: every CR followed by a LF.
std::string LineFileForm(const std::string& lineText);
// The work file that lies beside the named line file.
std::string WorkFileName(const std::string& lineFileName);
