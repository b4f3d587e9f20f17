#pragma once
// The phases of a run after loading, in the order the run driver calls them.
#include <string>

// Ends a run that has no game to analyse: the games left out and why, the
// message, then the program ends as a failed load does (exit 1).
[[noreturn]] void EndWithoutGames(const std::string& message);
// Ends the run so (exit 1) when the games file changed since it was loaded:
// what was read of it since is not the file's.
void EndIfGamesFileChanged();
// The browser's word when the game it was to read is no longer in the file
// as loaded: the change on a line of its own, and true.
bool TellIfGamesFileChanged();
// Obtains the position slots, the transition table and the move-text table.
void PrepareTables();
// Replays every game to the plies setting, entering positions and moves.
void ReplayGames();
// The unknown-results line and the games left out, as after the replay.
void ReportGamesEntered();
// End-marker position, position index, end transitions and the sort.
void CompleteTables();
// The four-line summary and " Beginning Analysis...".
void PrintSummary();
// Cycle handling, the repeating-positions list, " Analysis complete" and
// back-solving. Ends the program (window kept open) when cycle handling gives up.
void AnalyseTree();
// The repeating-positions list, " Analysis complete" and the help line.
// Ends the program (window kept open) when cycle handling gave up.
void ReportAnalysis();
// Opens the tree file of the command line in place of a build: its tables,
// games and settings become the run's. A file that cannot be read ends the
// run (exit 1) with the reason.
void OpenTree();
// Ends the run so (exit 1) when the tree file opened was cut short or
// written to since: what was read of it since is not the tree. Nothing
// while no tree is open.
void EndIfTreeFileChanged();
// Fills the tables with the trees of the tree files of the command line,
// merged, in place of a replay; trees of other plies end the run (exit 2).
void MergeTrees();
// Option l: the looping-game scan in place of the analysis.
void ScanLoopingGames();
// Creates the files of the exports asked for on the command line; a folder
// that cannot be written ends the run before the games are read.
void OpenExports();
// Writes the exports and puts each in place of the file named.
void WriteExports();
// The interactive tree browser; returns when the user quits.
void BrowseTree();
// Releases the analysis tables at shutdown.
void ReleaseTables();
