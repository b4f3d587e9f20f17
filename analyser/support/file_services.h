#pragma once
// File names, the command line and the table of large memory blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t kOpenNameMax = 63;
constexpr std::size_t kStoredNameMax = 127;

// The program's parameters; main hands them over before anything asks.
void SetCommandLine(std::vector<std::string> parameters);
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
