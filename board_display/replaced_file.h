#pragma once
// A file written whole or not at all: the text goes to a temporary file
// beside it, which replaces the named file only once it is complete, so that
// a failed or cut-short run leaves an existing file as it was.
#include <cstdio>
#include <string>

#include "temporary_file.h"

struct ReplacedFile {
  std::string target;     // the file to replace (a symlink's target)
  std::string directory;  // its folder, where the temporary file is
  TemporaryFile temp;
  std::FILE* file = nullptr;  // writes to temp
};

// Creates the temporary file; false with the system's reason when the
// folder cannot be written, or the named file exists and is not a regular
// file the user may write.
bool BeginReplacedFile(const std::string& name, ReplacedFile& out, std::string& reason);
// Puts the temporary file in place of the named one, which keeps its mode;
// on any failure (a write error included) the temporary file is removed and
// the named file stays as it was.
bool FinishReplacedFile(ReplacedFile& out, std::string& reason);
// Closes and removes the temporary file; the named file stays as it was.
void AbandonReplacedFile(ReplacedFile& out);
