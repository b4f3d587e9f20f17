#pragma once
// What every fuzz target shares: a scripted console whose end of the program
// unwinds back to the target instead of exiting, a run state put back as at
// start-up before each input, and a check that turns a broken promise into
// a finding.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Feeds the console from input; what the program writes goes to output, or
// nowhere without it. Returns true when f returned, false when the program
// ended inside it, with its exit code in exitCode when given.
bool RunWithConsole(std::string_view input, const std::function<void()>& f,
                    std::string* output = nullptr, int* exitCode = nullptr);
// Empty lines enough for every "press Enter" a run can ask.
std::string EnterLines(int count);

// Clears the games, the analysis tables, the cycle state, the settings and
// the counters, and gives the run a fresh position model.
void ResetRun();

// Loads the games of Settings().inputFileName and analyses them as a run
// does (annotations removed first under option r), on a console fed Enter
// for inputs of size bytes; true when the analysis was reached.
bool AnalyseInputFile(std::size_t size);

// Writes bytes to this process's own input file and returns its path.
std::string WriteInputFile(std::string_view bytes);

// Makes the current directory a folder of this process's own, emptied of
// what the last input left there, and returns its path; the folder is
// removed when the process ends.
std::string EnterWorkFolder();
// The files below folder (not the folders), relative to it.
std::vector<std::string> FilesIn(const std::string& folder);
// The whole content of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& name);

// Aborts with what when condition is false, so the fuzzer keeps the input.
void Require(bool condition, const char* what);

// The input as text.
inline std::string_view AsText(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
