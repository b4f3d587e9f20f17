#pragma once
// A file written whole or not at all: the text goes to a temporary file
// beside it, which replaces the named file only once it is complete, so that
// a failed or cut-short run leaves an existing file as it was.
#include <cstdio>
#include <string>

struct ReplacedFile {
  std::string name;      // the file to replace
  std::string tempName;  // where the text is written meanwhile
  std::FILE* file = nullptr;
};

// Creates the temporary file; false with the system's reason when the
// folder cannot be written.
bool BeginReplacedFile(const std::string& name, ReplacedFile& out, std::string& reason);
// Closes the temporary file and puts it in place of the named one; on any
// failure (a write error included) the temporary file is removed and the
// named file stays as it was.
bool FinishReplacedFile(ReplacedFile& out, std::string& reason);
// Closes and removes the temporary file; the named file stays as it was.
void AbandonReplacedFile(ReplacedFile& out);
