#include "tree/transition_table.h"

#include "run/run_state.h"

TransitionTable& Transitions() {
  static TransitionTable table;
  return table;
}

void PrepareTransitions(TransitionTable& table) {
  table.records.assign(kMaxTransitions + 1, Transition{});
  table.texts.assign(kMaxMoveTexts + 1, MoveText{});
  table.order = SortOrder::ByNumbers;
}

void ReleaseTransitions(TransitionTable& table) {
  table.records.clear();
  table.records.shrink_to_fit();
  table.texts.clear();
  table.texts.shrink_to_fit();
}

// The cell of text, stored on its first use; 0 when the table is full.
static int16_t MoveTextCell(TransitionTable& table, const MoveText& text) {
  int16_t& used = State().uniqueTextMoves;
  for (int16_t k = 1; k <= used; ++k) {
    if (table.texts[k] == text) return k;
  }
  if (used >= kMaxMoveTexts) return 0;
  used = static_cast<int16_t>(used + 1);
  table.texts[used] = text;
  return used;
}

static bool KnownPair(const TransitionTable& table, int16_t count, int16_t a, int16_t b) {
  for (int16_t t = 1; t <= count; ++t) {
    if (table.records[t].from == a && table.records[t].to == b) return true;
  }
  return false;
}

TransitionFault RecordTransition(TransitionTable& table, PositionTable& positions, int16_t a, int16_t b,
                                 const MoveText& text) {
  const int16_t move = MoveTextCell(table, text);
  if (move == 0) return TransitionFault::TooManyTexts;
  const bool intoNewPosition = positions.newPosition;
  positions.newPosition = false;
  int16_t& count = State().transitions;
  if (intoNewPosition) {
    // Nothing can lead into a position stored just now: no search needed.
    count = static_cast<int16_t>(count + 1);
    if (count > kMaxTransitions) return TransitionFault::TooManyNew;
  } else {
    if (KnownPair(table, count, a, b)) return TransitionFault::None;
    if (count >= kMaxTransitions) return TransitionFault::TooManyKnown;
    count = static_cast<int16_t>(count + 1);
  }
  table.records[count] = Transition{a, b, 0, 0, move};
  return TransitionFault::None;
}

std::string TransitionFaultText(TransitionFault fault) {
  switch (fault) {
    case TransitionFault::TooManyTexts:
      return "Too many unique moves";
    case TransitionFault::TooManyNew:
      return "Too many Position ties. Limit is " + std::to_string(kMaxTransitions);
    case TransitionFault::TooManyKnown:
      return "Too many Position ties (b). Limit is " + std::to_string(kMaxTransitions);
    case TransitionFault::None:
      break;
  }
  return "";
}

TransitionFault AddEndTransitions(TransitionTable& table, PositionTable& positions) {
  const MoveText end = MakeMoveText("*END*");
  const int16_t existing = State().transitions;
  for (int16_t t = 1; t <= existing; ++t) {
    const int16_t destination = table.records[t].to;
    const PositionRecord& record = LocateRecord(positions, destination);
    if (record.whiteWins + record.draws + record.blackWins <= 0) continue;
    TransitionFault fault = RecordTransition(table, positions, destination, positions.endMarker, end);
    if (fault != TransitionFault::None) return fault;
  }
  return TransitionFault::None;
}

std::string_view MoveTextOf(const TransitionTable& table, const Transition& t) {
  return TextOf(table.texts[t.move]);
}
