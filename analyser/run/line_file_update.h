#pragma once
// Putting an entry into the line file without losing what it held. The new
// content goes to a private temporary file beside the file, is made durable,
// and then takes the file's place in one step; an existing file is locked
// for the whole read-copy-replace, so that runs saving into it at the same
// time wait for each other. A failed or interrupted update leaves the file
// as it was and no temporary file behind.
#include <string>

// What becomes of the old content: kept after the entry, or overwritten.
enum class OldContent { Kept, Dropped };

// Writes entry, followed by the old content when it is kept, to the named
// file; a symlinked file is updated at its target, and an existing file
// keeps its mode and, where the system allows, its owner. Returns 0 and
// sets status to "written" (there was no file), "prepended" or "created";
// otherwise returns the errno of the step that failed.
int UpdateLineFile(const std::string& name, const std::string& entry, OldContent old, std::string& status);
