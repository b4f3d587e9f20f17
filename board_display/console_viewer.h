#pragma once
// The boards shown as text when no display can be opened: rank 8 on top,
// White upper case, Black lower case, and the five buttons as typed
// commands "<<", "<", "OK" (or Enter alone), ">", ">>".
#include <cstdint>
#include <iosfwd>

// Runs until OK, Enter alone or the end of input; returns 1.
int16_t RunConsoleViewer(const uint8_t* block, std::istream& in, std::ostream& out);
