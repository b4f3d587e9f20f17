#pragma once
// Console streams for one test: the output is kept for comparison, the input
// answers every "press Enter" pause, and an end of the program throws.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "run/console_window.h"

struct ProgramEnded : std::runtime_error {
  explicit ProgramEnded(int code) : std::runtime_error("program ended"), exitCode(code) {}
  int exitCode;
};

class ConsoleCapture {
public:
  explicit ConsoleCapture(const std::string& input = std::string(64, '\n')) : in_(input) {
    SetConsoleStreams(&in_, &out_);
    SetEndHandler([](int code, bool) { throw ProgramEnded(code); });
  }
  ~ConsoleCapture() {
    SetConsoleStreams(nullptr, nullptr);
    SetEndHandler(nullptr);
  }
  std::string Output() const { return out_.str(); }

private:
  std::istringstream in_;
  std::ostringstream out_;
};

// A file of the given bytes in a fresh folder of its own.
inline std::string WriteFixture(const std::string& name, const std::string& bytes) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quarnel_games_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::path path = dir / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

inline std::string TestData(const std::string& name) { return std::string(QUARNEL_TEST_DATA) + "/" + name; }
