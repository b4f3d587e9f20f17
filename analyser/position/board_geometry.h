#pragma once
// The steps pieces move by, in the fixed search orders of the rules, and for
// every cell (CellIndex) where they lead: the cells of each ray up to the
// edge, of all diagonals, of all lines, a knight, king or pawn step away, as
// bits, and the knight and king steps also as lists in search order.
// Computed once, at compile time. With the occupied cells as bits, the first
// piece on a ray is the nearest bit of both.
#include <bit>
#include <cstdint>

#include "position/position_model.h"

struct Step {
  int8_t file;
  int8_t rank;
};

// Search orders; the order of discovery decides candidate and checker lists.
inline constexpr Step kDiagonals[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
inline constexpr Step kLines[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
inline constexpr Step kKnightSteps[8] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
inline constexpr Step kKingSteps[8] = {{1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}};

// Ray directions 0..3 are kDiagonals, 4..7 kLines.
constexpr int kRayCount = 8;
inline constexpr Step kRays[kRayCount] = {kDiagonals[0], kDiagonals[1], kDiagonals[2], kDiagonals[3],
                                          kLines[0],     kLines[1],     kLines[2],     kLines[3]};
constexpr int RayDelta(int direction) { return kRays[direction].file + 8 * kRays[direction].rank; }

// The cells on the board that a list of steps reaches from one cell, in the
// order of the steps.
struct Reach {
  uint8_t count;
  uint8_t cells[8];
};

struct Geometry {
  uint64_t ray[64][kRayCount];
  uint64_t diagonalCells[64];  // the four diagonal rays together
  uint64_t lineCells[64];      // the four line rays together
  Reach knight[64];
  Reach king[64];
  uint64_t knightCells[64];
  uint64_t kingCells[64];
  // The cells from which a White ([0]) or Black ([1]) pawn takes on the cell.
  uint64_t pawnTakers[2][64];
};

constexpr Geometry MakeGeometry() {
  Geometry g{};
  auto inside = [](int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; };
  for (int cell = 0; cell < 64; ++cell) {
    const int file = cell % 8;
    const int rank = cell / 8;
    for (int d = 0; d < kRayCount; ++d) {
      for (int f = file + kRays[d].file, r = rank + kRays[d].rank; inside(f, r); f += kRays[d].file, r += kRays[d].rank) {
        g.ray[cell][d] |= uint64_t{1} << (8 * r + f);
      }
    }
    auto list = [&](const Step* steps, Reach& reach) {
      for (int i = 0; i < 8; ++i) {
        const int f = file + steps[i].file;
        const int r = rank + steps[i].rank;
        if (inside(f, r)) reach.cells[reach.count++] = static_cast<uint8_t>(8 * r + f);
      }
    };
    for (int d = 0; d < kRayCount; ++d) (d < 4 ? g.diagonalCells : g.lineCells)[cell] |= g.ray[cell][d];
    list(kKnightSteps, g.knight[cell]);
    list(kKingSteps, g.king[cell]);
    for (int i = 0; i < g.knight[cell].count; ++i) g.knightCells[cell] |= uint64_t{1} << g.knight[cell].cells[i];
    for (int i = 0; i < g.king[cell].count; ++i) g.kingCells[cell] |= uint64_t{1} << g.king[cell].cells[i];
    for (int colour = 0; colour < 2; ++colour) {
      const int r = colour == 0 ? rank - 1 : rank + 1;
      for (int f : {file - 1, file + 1}) {
        if (inside(f, r)) g.pawnTakers[colour][cell] |= uint64_t{1} << (8 * r + f);
      }
    }
  }
  return g;
}

inline constexpr Geometry kGeometry = MakeGeometry();

// The cell of the bits nearest to the start of ray direction.
inline int Nearest(uint64_t bits, int direction) {
  return RayDelta(direction) > 0 ? std::countr_zero(bits) : 63 - std::countl_zero(bits);
}

// The cell of the first piece on ray direction from cell, or -1 at the edge.
inline int FirstPieceOnRay(uint64_t occupied, int cell, int direction) {
  const uint64_t on = kGeometry.ray[cell][direction] & occupied;
  return on == 0 ? -1 : Nearest(on, direction);
}

// The cell one step along ray direction from cell, or -1 off the board.
inline int Neighbour(int cell, int direction) {
  return kGeometry.ray[cell][direction] != 0 ? cell + RayDelta(direction) : -1;
}
