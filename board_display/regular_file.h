#pragma once
// Opening a file only when it is a regular one: what the program's games
// and line files and the board window's settings file are opened with.
#include <string>

// Opens a regular file and nothing else (a FIFO or a device never blocks
// the open); -1 with errno set otherwise.
int OpenRegularFile(const std::string& name, int flags);
