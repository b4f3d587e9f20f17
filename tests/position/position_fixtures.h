#pragma once
// Boards and games for the position-model tests: placements written as
// "Ke1 Ra1 ke8 pd4" (upper case White, lower case Black, P for a pawn, "."
// before a square for the marker cell of a White advance, ":" of a Black
// one), strict move lists, and fatal reports caught instead of ending.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "position/position_model.h"
#include "report_capture.h"
#include "support/error_reports.h"

inline uint8_t KindOfLetter(char c) {
  switch (c) {
    case 'P': case 'p': return Pawn;
    case 'N': case 'n': return Knight;
    case 'B': case 'b': return Bishop;
    case 'R': case 'r': return Rook;
    case 'Q': case 'q': return Queen;
    case 'K': case 'k': return King;
    default: return NoPiece;
  }
}

inline BoardCell CellOf(const Board& board, std::string_view square) {
  return board.cells[CellIndex(square[0] - 'a' + 1, square[1] - '0')];
}

inline Board PlacedBoard(std::string_view placement) {
  Board board{};
  std::istringstream words{std::string(placement)};
  std::string w;
  while (words >> w) {
    BoardCell& cell = board.cells[CellIndex(w[1] - 'a' + 1, w[2] - '0')];
    if (w[0] == '.' || w[0] == ':') {
      cell = BoardCell{NoPiece, static_cast<uint8_t>(w[0] == '.' ? White : Black), 1};
    } else {
      const bool white = w[0] >= 'A' && w[0] <= 'Z';
      cell = BoardCell{KindOfLetter(w[0]), static_cast<uint8_t>(white ? White : Black), 0};
    }
  }
  return board;
}

inline bool SameBoard(const Board& a, const Board& b) {
  for (int i = 0; i < 64; ++i) {
    if (a.cells[i].kind != b.cells[i].kind || a.cells[i].colour != b.cells[i].colour ||
        a.cells[i].marker != b.cells[i].marker) {
      return false;
    }
  }
  return true;
}

// One strict half-move through Decode, Resolve and Execute.
inline bool PlayStrict(PositionModel& model, std::string_view text) {
  if (model.Decode(text) && model.Resolve()) model.Execute();
  return !model.Failed();
}

// Plays the blank-separated moves; returns the first refused one, or "".
inline std::string PlayAllStrict(PositionModel& model, std::string_view moves) {
  std::istringstream words{std::string(moves)};
  std::string w;
  while (words >> w) {
    if (!PlayStrict(model, w)) return w + " (status " + std::to_string(model.Status()) + ")";
  }
  return "";
}

// Runs action, which must end the run through a fatal report; returns the
// report's reference (-1 when the run did not end).
template <class Action>
int32_t FatalReference(Action action, int32_t* code = nullptr) {
  ReportCapture reports;
  if (reports.Run(action)) return -1;
  if (code != nullptr) *code = Reporter().code;
  return Reporter().reference;
}
