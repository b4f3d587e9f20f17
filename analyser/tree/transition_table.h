#pragma once
// The moves between positions: each distinct (from, to) pair once, with the
// number of its move text in the move-text table. The counts are
// RunState::transitions and RunState::uniqueTextMoves.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "games/move_text.h"
#include "tree/position_table.h"

constexpr int16_t kMaxTransitions = 6500;
constexpr int16_t kMaxMoveTexts = 4000;
// from and to of a transition that cycle handling has deleted.
constexpr int16_t kDeleted = 32767;

struct Transition {
  int16_t from = 0;
  int16_t to = 0;
  int16_t fromOrder = 0;  // order numbers written by cycle handling
  int16_t toOrder = 0;
  int16_t move = 0;  // cell of the move text
};

enum class SortOrder { ByNumbers, ByOrderNumbers };

enum class TransitionFault { None, TooManyTexts, TooManyNew, TooManyKnown };

struct TransitionTable {
  // Record t (1..kMaxTransitions) at [t]; [0] unused.
  std::vector<Transition> records;
  // Cell k (1..kMaxMoveTexts) at [k]; [0] unused.
  std::vector<MoveText> texts;
  SortOrder order = SortOrder::ByNumbers;
};

// The one table of the run.
TransitionTable& Transitions();

// Obtains both tables at their full capacities.
void PrepareTransitions(TransitionTable& table);
void ReleaseTransitions(TransitionTable& table);

// Records the move from a to b unless the pair is known; stores the text on
// its first use either way. Skips the search when b was just stored as a
// new position, and clears that flag. On a fault the caller ends the run
// with TransitionFaultText.
TransitionFault RecordTransition(TransitionTable& table, PositionTable& positions, int16_t a, int16_t b,
                                 const MoveText& text);
// The whole message, limit included.
std::string TransitionFaultText(TransitionFault fault);

// Records (destination, end marker, "*END*") for every transition that
// exists now and whose destination has results.
TransitionFault AddEndTransitions(TransitionTable& table, PositionTable& positions);

// Sorts records lo..hi in place in the table's current order.
void SortTransitions(TransitionTable& table, int16_t lo, int16_t hi);

// The move text of transition record t.
std::string_view MoveTextOf(const TransitionTable& table, const Transition& t);
