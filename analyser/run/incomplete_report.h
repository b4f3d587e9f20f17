#pragma once
// The one exit for a run that cannot go on: a move that cannot be played or
// a table at its limit. Prints how far the run came, the reason and, on
// request, the slot counts with advice for a rerun; then ends the program.
#include <string>

[[noreturn]] void ReportIncomplete(const std::string& reason);
