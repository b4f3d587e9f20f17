#pragma once
// File names, the command line and the table of large memory blocks.
#include <cstddef>
#include <cstdint>
#include <string>

// The system's own limit on a path: absolute names from the command line are
// longer than a short cut would keep, and a cut name opens the wrong file.
constexpr std::size_t kOpenNameMax = 4095;
constexpr std::size_t kStoredNameMax = 4095;

// The games file given on the command line (CommandLine()), if any.
bool GetCommandLineFile(std::string& fileName, std::string& programDirectory);
std::string TryExtensions(const std::string& extensions, const std::string& name);
bool IsExistingFile(const std::string& name);
bool IsUsableFileName(const std::string& name, bool& existed);
std::string DirectoryPart(const std::string& path);
// The full path of the running program.
std::string ProgramPath();

constexpr int kBlockTableSize = 40;
void* AllocBlock(uint16_t size);
void FreeBlock(void*& block);
