#pragma once
// File names, the command line and the table of large memory blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// OpenRegularFile, which the board library shares for its settings file.
#include "regular_file.h"

// The system's own limit on a path: absolute names from the command line are
// longer than a short cut would keep, and a cut name opens the wrong file.
constexpr std::size_t kOpenNameMax = 4095;
constexpr std::size_t kStoredNameMax = 4095;

// The games file among the command line's words that are not options, if any.
bool GetCommandLineFile(const std::vector<std::string>& parameters, std::string& fileName,
                        std::string& programDirectory);
std::string TryExtensions(const std::string& extensions, const std::string& name);
// What a name stands for, taken as MatchedFileName takes it: nothing, a
// regular file, a directory, or something else (a FIFO, a device, a socket).
enum class FileKind { Missing, Regular, Directory, Other };
FileKind KindOfFile(const std::string& name);
bool IsExistingFile(const std::string& name);
// Whether two names lead to one file, the same device and inode, through
// symlinks and hard links alike; false when either leads to none.
bool IsSameFile(const std::string& a, const std::string& b);
// Whether a file of that name exists or can be made; when it can be made,
// the test leaves nothing behind. error is the system's reason (an errno)
// when it cannot, else 0.
bool IsUsableFileName(const std::string& name, bool& existed, int& error);
// Whether a name reads as a file name at all: not empty, and beginning with
// neither a blank nor "*", the field editor's erase mark.
bool IsPlainFileName(const std::string& name);
std::string DirectoryPart(const std::string& path);
// The current directory, ending in "/".
std::string CurrentDirectory();
// The name made absolute against the current directory.
std::string AbsoluteName(const std::string& name);
// The file a name stands for: the name itself when a regular file has it
// (brackets and stars are legal in names), else the first regular file it
// matches as a wildcard, else the name unchanged.
std::string MatchedFileName(const std::string& name);
// Writes all of data to fd, again after an interruption; 0 or the errno.
int WriteAll(int fd, std::string_view data);
// The full path of the running program.
std::string ProgramPath();

constexpr int kBlockTableSize = 40;
void* AllocBlock(uint16_t size);
void FreeBlock(void*& block);
