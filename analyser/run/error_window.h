#pragma once
// The console's end of a failed run: the terminating error's halt question
// and the framed error window.
#include <string>

// "Terminating Error: TEXT", then "Press Enter to Halt...": Enter alone
// halts (exit code kExitTerminated), anything typed opens the error window.
[[noreturn]] void HaltOnTerminatingError(const std::string& text);
// The framed error window; Enter (or the end of input) closes it.
void ShowErrorWindow(const std::string& text);
