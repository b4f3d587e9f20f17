#pragma once
// A file's new content while it is written: a temporary file beside the
// file, which takes its place in one step once complete. It is unnamed
// where the file system has such files, and else has a name from the
// start; it is named ".quarnel-PID-N" (this run's process id, N from 0)
// only then or just before it takes the file's place. A run killed in
// between leaves that name behind: each run that makes a temporary file
// first removes those of its folder whose run is gone.
#include <sys/stat.h>

#include <string>

struct TemporaryFile {
  int fd = -1;
  std::string name;  // empty while the file has no name
};

// The file the name leads to: a symlinked file is replaced at its target.
std::string TargetOf(const std::string& name);
// The folder of a target, ending in "/" ("./" for a bare name).
std::string DirectoryOf(const std::string& target);
// Each of these returns 0 or the errno of the step that failed.
// Removes the leftovers of killed runs in the directory, then makes the file.
int CreateTemporary(const std::string& directory, TemporaryFile& temp);
// The owner (where the system allows) and the mode of the file replaced.
int KeepOwnerAndMode(int fd, const struct stat& old);
// Durable on disk and given a name in the directory, ready to be renamed.
int CompleteTemporary(const std::string& directory, TemporaryFile& temp);
// Closes the file (unless fd is -1) and removes the name it still has.
void DiscardTemporary(TemporaryFile& temp);
