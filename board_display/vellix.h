#pragma once
// Vellix, the board display library: what the program calls.
#include <cstdint>

extern "C" {
// Shows the boards of a block and returns when the user closes the window:
// 1 after the boards were shown, 0 when nothing could be shown. The block
// holds the last board index N (signed 16-bit) at offset 0, six header
// bytes, then boards 0 to N of 32 packed bytes each from offset 8. The
// window opens on board N.
//
// Board 0 is taken as White to move before move 1. When the six header
// bytes hold kMoveTextsTag, the boards are followed by the N moves that
// lead from each board to the next, kMoveTextBytes each (MoveTextOffset),
// which the window's caption names ("12...Nf6, White to move"). Any other
// header bytes (a block of old, whose six bytes are unused) carry no moves:
// the caption then gives the move's number alone ("12..., White to move").
int16_t PASSBOARDS(const void* block);
// Library exit; does nothing.
int16_t WEP(int16_t exitType);
// Library start, run when the library is loaded; returns 1.
int16_t LIBMAIN();
}

constexpr int kBoardBlockHeaderBytes = 8;
constexpr int kBoardBytes = 32;

// The header bytes 2 to 7 of a block that carries its moves.
constexpr char kMoveTextsTag[6] = {'M', 'o', 'v', 'e', 's', '\0'};
// A move as written, padded with zero bytes (none when it fills the eight).
constexpr int kMoveTextBytes = 8;

// Where a block of boards 0 to last holds the move that leads to board
// index (1 to last).
constexpr int MoveTextOffset(int last, int index) {
  return kBoardBlockHeaderBytes + kBoardBytes * (last + 1) + kMoveTextBytes * (index - 1);
}
