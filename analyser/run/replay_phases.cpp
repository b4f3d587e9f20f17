#include "run/run_phases.h"

// The analysis phases arrive with the position and transition tables.
void PrepareTables() {}
void ReplayGames() {}
void CompleteTables() {}
void PrintSummary() {}
void AnalyseTree() {}
void ScanLoopingGames() {}
void ReleaseTables() {}
