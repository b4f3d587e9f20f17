/*
 * Lets a fuzz target call the program's code again and again in one process. The console streams,
 * report sink and end handler are process-wide, so RunWithConsole installs its own for one call
 * and takes them away afterwards. ResetRun replaces the run's state, settings included, so a
 * target calls it first, then fills Settings() with the path from WriteInputFile, then calls
 * AnalyseInputFile.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "games/annotation_removal.h"
#include "games/game_store.h"
#include "position/position_model.h"
#include "run/console_reports.h"
#include "run/console_window.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "support/error_reports.h"
#include "tree/cycle_detection.h"
#include "tree/tree_counts.h"

namespace {

struct ProgramEnded {
  int exitCode;
};

// Accepts and drops every character.
class NullBuffer : public std::streambuf {
protected:
  // Any result but EOF counts as success, so the stream stays good and the code under test sees a
  // working console.
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

bool RunWithConsole(std::string_view input, const std::function<void()>& f, std::string* output,
                    int* exitCode) {
  std::istringstream in{std::string(input)};
  NullBuffer sink;
  std::ostringstream captured;
  std::ostream dropped(&sink);
  std::ostream& out = output ? static_cast<std::ostream&>(captured) : dropped;
  SetConsoleStreams(&in, &out);
  SetReportSink(&ConsoleReports());
  // The board library's console viewer reads and writes the process's own
  // standard streams, which are the console.
  std::streambuf* standardIn = std::cin.rdbuf(in.rdbuf());
  std::streambuf* standardOut = std::cout.rdbuf(out.rdbuf());
  // The throw unwinds out of f to the catch below, so nothing after the call that ended the
  // program runs.
  SetEndHandler([](int code, bool) { throw ProgramEnded{code}; });
  bool returned = true;
  try {
    f();
  } catch (const ProgramEnded& ended) {
    returned = false;
    if (exitCode) *exitCode = ended.exitCode;
  }
  SetEndHandler(nullptr);
  SetConsoleStreams(nullptr, nullptr);
  SetReportSink(nullptr);
  // in and captured die with this call, so the standard streams need their own buffers back before
  // it returns.
  std::cin.rdbuf(standardIn);
  std::cin.clear();
  std::cout.rdbuf(standardOut);
  // Reached on both ways out, so text printed before the program ended is kept too.
  if (output) *output = captured.str();
  return returned;
}

// count must not be negative: the cast would make it a huge length and std::string would throw.
std::string EnterLines(int count) { return std::string(static_cast<std::size_t>(count), '\n'); }

void ResetRun() {
  FreeGames();
  ReleaseTables();
  ClearCycleState(Cycles());
  Settings() = RunSettings{};
  State() = RunState{};
  Counts() = TreeCounts{};
  TakeIoResult();
  DisposePositionModel();
  CreatePositionModel();
  CreateErrorReporter();
}

namespace {

// The input file of this process, removed when the process ends.
struct InputFile {
  std::string path;
  InputFile() {
    const char* dir = std::getenv("TMPDIR");
    // The process number keeps targets running side by side from overwriting each other's input.
    path = std::string(dir ? dir : "/tmp") + "/quarnel-fuzz-" + std::to_string(getpid()) + ".txt";
  }
  ~InputFile() { std::remove(path.c_str()); }
};

}  // namespace

std::string WriteInputFile(std::string_view bytes) {
  static const InputFile input;
  const std::string& path = input.path;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // Checked after close, which flushes the buffer, so a write that fails only at the flush is
  // caught as well.
  Require(file.good(), "the input file could not be written");
  return path;
}

namespace {

// The work folder of this process, removed when the process ends.
struct WorkFolder {
  std::string path;
  WorkFolder() {
    const char* dir = std::getenv("TMPDIR");
    // mkdtemp replaces the six X in place, so afterwards pattern holds the real folder name.
    std::string pattern = std::string(dir ? dir : "/tmp") + "/quarnel-fuzz-XXXXXX";
    Require(mkdtemp(pattern.data()) != nullptr, "the work folder could not be made");
    path = pattern;
  }
  ~WorkFolder() {
    std::error_code ignored;
    // With an error code given, a failed removal is reported there instead of thrown, which would
    // end the process in a destructor.
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::string EnterWorkFolder() {
  static const WorkFolder folder;
  Require(chdir(folder.path.c_str()) == 0, "the work folder could not be entered");
  for (const auto& item : std::filesystem::directory_iterator(folder.path)) std::filesystem::remove_all(item.path());
  // The working directory comes back with symbolic links resolved, so it can differ from
  // folder.path when TMPDIR leads through a link.
  return std::filesystem::current_path().string();  // as the program names it
}

// Names come in the order the directory iterator gives, which is unspecified; a caller comparing
// lists must sort them.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (!item.is_directory()) names.push_back(std::filesystem::relative(item.path(), folder).string());
  }
  return names;
}

std::string ReadFileBytes(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

bool AnalyseInputFile(std::size_t size) {
  bool analysed = false;
  // 100 bytes of input give 2300 empty lines.
  RunWithConsole(EnterLines(2 * static_cast<int>(size) + 2100), [&] {
    std::string message;
    if (!LoadGames(Settings().inputFileName, message)) return;
    if (Settings().runOption == OptionRemoveAnnotations) RemoveAnnotations();
    PrepareTables();
    ReplayGames();
    CompleteTables();
    PrintSummary();
    AnalyseTree();
    // Set last: it stays false when loading fails and when a step ends the program, as the throw
    // skips it.
    analysed = true;
  });
  return analysed;
}
