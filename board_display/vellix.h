#pragma once
// Vellix, the board display library: what the program calls.
#include <cstdint>

extern "C" {
// Shows the boards of a block and returns when the user closes the window:
// 1 after the boards were shown, 0 when nothing could be shown. The block
// holds the last board index N (signed 16-bit) at offset 0, six unused
// bytes, then boards 0 to N of 32 packed bytes each from offset 8. The
// window opens on board N.
int16_t PASSBOARDS(const void* block);
// Library exit; does nothing.
int16_t WEP(int16_t exitType);
// Library start, run when the library is loaded; returns 1.
int16_t LIBMAIN();
}

constexpr int kBoardBlockHeaderBytes = 8;
constexpr int kBoardBytes = 32;
