#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "replaced_file.h"

#include "run/console_window.h"
#include "run/exit_codes.h"
#include "run/prompt_helpers.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "run/tree_export.h"
#include "run/command_line.h"
#include "support/file_services.h"
#include "tree/game_arrivals.h"
#include "tree/tree_counts.h"
#include "tree/tree_file.h"

namespace {

enum ExportKind { Pgn, Tsv, Tree };

struct Export {
  std::string name;  // absolute; empty when not asked for
  bool toStandardOutput = false;  // written as it goes, with no file to replace
  ReplacedFile file;
};

std::array<Export, 3>& Exports() {
  static std::array<Export, 3> exports;
  return exports;
}

// However the run ends before its files are complete, their temporary
// files go and the files named stay as they were.
void AbandonUnfinished() {
  for (Export& e : Exports()) {
    if (e.file.file != nullptr) AbandonReplacedFile(e.file);
  }
}

// An export never takes the place of the games it is made from, under any
// name: the run ends before anything is written.
void EndIfGamesFile(const std::string& name) {
  if (!IsSameFile(name, Settings().inputFileName)) return;
  EndLine();
  WriteText(GamesFileText(name));
  EndLine();
  MarkRunFailed(kExitCommandLineError);
  CloseAndEnd();
}

[[noreturn]] void FailExport(const std::string& name, const std::string& reason) {
  AbandonUnfinished();
  EndLine();
  WriteText(" Could not write " + name + ": " + reason);
  EndLine();
  MarkRunFailed(kExitExportNotWritten);
  CloseAndEnd();
}

// Standard output takes an export as it is written; false with the reason
// when some of it was not (a full device, a reader gone, a stream closed
// before the run).
bool FinishStandardOutput(std::string& reason) {
  int error = 0;
  if (std::fflush(stdout) != 0) {
    error = errno;
  } else if (std::ferror(stdout) != 0) {
    error = EIO;  // an earlier write failed
  } else if (std::cout.fail()) {
    error = EBADF;  // closed at the start: what was written went nowhere
  }
  if (error != 0) reason = std::strerror(error);
  return error == 0;
}

void ReportWritten(const char* what, const std::string& name, const ExportCounts& counts, const char* unit) {
  WriteText(std::string(" ") + what + " written to " + name + ": " + std::to_string(counts.moves) + unit);
  if (counts.leftOut > 0) {
    WriteText(", " + std::to_string(counts.leftOut) + " left out (not playable where a transposition led)");
  }
  EndLine();
}

}  // namespace

void OpenExports() {
  const CommandLineSettings& given = CommandLine();
  const std::string asked[3] = {given.exportPgn, given.exportTsv,
                                given.mergedTree.empty() ? given.saveTree : given.mergedTree};
  if (!ExportsTree(given)) return;
  Exports();  // made before the handler, so that it outlives it
  std::atexit(AbandonUnfinished);
  for (int kind : {Pgn, Tsv, Tree}) {
    Export& e = Exports()[kind];
    e.toStandardOutput = kind != Tree && asked[kind] == kStandardOutputName;
    if (e.toStandardOutput) {
      e.name = "standard output";
    } else if (!asked[kind].empty()) {
      e.name = AbsoluteName(asked[kind]);
    }
  }
  for (const Export& e : Exports()) {
    if (!e.name.empty() && !e.toStandardOutput) EndIfGamesFile(e.name);
  }
  for (Export& e : Exports()) {
    if (e.name.empty() || e.toStandardOutput) continue;
    std::string reason;
    if (!BeginReplacedFile(e.name, e.file, reason)) FailExport(e.name, reason);
  }
}

void WriteExports() {
  // The tree file holds the log of arrivals as the games made it, before
  // the walks group it.
  if (Export& e = Exports()[Tree]; !e.name.empty()) {
    std::string reason;
    if (!WriteTreeFile(e.file.file, TreeSettings{Settings().plies, Settings().minimumGames}, reason)) {
      FailExport(e.name, reason);
    }
    // What was read of a tree file cut short is no export of it.
    EndIfTreeFileChanged();
    if (!FinishReplacedFile(e.file, reason)) FailExport(e.name, reason);
    WriteText(" Tree file written to " + e.name);
    EndLine();
  }
  // The walks ask for the games of every position they write.
  if (!Exports()[Pgn].name.empty() || !Exports()[Tsv].name.empty()) GroupArrivals(Arrivals(), Counts().uniquePositions);
  for (int kind : {Pgn, Tsv}) {
    Export& e = Exports()[kind];
    if (e.name.empty()) continue;
    std::FILE* out = e.toStandardOutput ? stdout : e.file.file;
    const ExportCounts counts = kind == Pgn ? WriteTreePgn(out, Settings().inputFileName) : WriteTreeTsv(out);
    EndIfTreeFileChanged();
    std::string reason;
    if (!(e.toStandardOutput ? FinishStandardOutput(reason) : FinishReplacedFile(e.file, reason))) {
      FailExport(e.name, reason);
    }
    if (kind == Pgn) {
      ReportWritten("Tree", e.name, counts, " moves");
    } else {
      ReportWritten("Table", e.name, counts, " rows");
    }
  }
}
