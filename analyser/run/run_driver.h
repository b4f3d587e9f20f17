#pragma once
// One run of Quarnel from start-up to shutdown; never returns.
[[noreturn]] void RunQuarnel();
// Ends a run that was refused memory (std::bad_alloc reached the top):
// one line with the phase and the size asked for, exit kExitOutOfMemory.
[[noreturn]] void EndOutOfMemory();
