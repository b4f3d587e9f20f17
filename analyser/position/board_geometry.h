#pragma once
// The steps pieces move by, in the fixed search orders of the rules, and for
// every cell (CellIndex) where they lead: a ray is walked by a constant cell
// step for as many cells as lie before the edge, and the cells one knight or
// king step away are listed. Computed once, at compile time, so that walking
// the board needs no edge test.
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
  uint8_t rayLength[64][kRayCount];
  Reach knight[64];
  Reach king[64];
};

constexpr Geometry MakeGeometry() {
  Geometry g{};
  auto inside = [](int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; };
  for (int cell = 0; cell < 64; ++cell) {
    const int file = cell % 8;
    const int rank = cell / 8;
    for (int d = 0; d < kRayCount; ++d) {
      int length = 0;
      while (inside(file + (length + 1) * kRays[d].file, rank + (length + 1) * kRays[d].rank)) ++length;
      g.rayLength[cell][d] = static_cast<uint8_t>(length);
    }
    auto list = [&](const Step* steps, Reach& reach) {
      for (int i = 0; i < 8; ++i) {
        const int f = file + steps[i].file;
        const int r = rank + steps[i].rank;
        if (inside(f, r)) reach.cells[reach.count++] = static_cast<uint8_t>(8 * r + f);
      }
    };
    list(kKnightSteps, g.knight[cell]);
    list(kKingSteps, g.king[cell]);
  }
  return g;
}

inline constexpr Geometry kGeometry = MakeGeometry();

constexpr Square SquareOf(int cell) { return Square{static_cast<int16_t>(cell % 8 + 1), static_cast<int16_t>(cell / 8 + 1)}; }

// The cell of the first piece on ray direction from cell, or -1 at the edge.
inline int FirstPieceOnRay(const Board& board, int cell, int direction) {
  const int delta = RayDelta(direction);
  for (int n = kGeometry.rayLength[cell][direction], at = cell + delta; n > 0; --n, at += delta) {
    if (board.cells[at].kind != NoPiece) return at;
  }
  return -1;
}

// The cell one step along ray direction from cell, or -1 off the board.
inline int Neighbour(int cell, int direction) {
  return kGeometry.rayLength[cell][direction] > 0 ? cell + RayDelta(direction) : -1;
}
