#pragma once
// Files for the tests of reading: fixtures written on the spot, the
// collections of the test data.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

// A file of the given bytes in a fresh folder of its own.
inline std::string WriteFixture(const std::string& name, const std::string& bytes) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quarnel_games_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::path path = dir / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

inline std::string TestData(const std::string& name) { return std::string(QUARNEL_TEST_DATA) + "/" + name; }
