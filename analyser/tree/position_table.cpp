#include "tree/position_table.h"

#include <cstring>

#include "run/run_state.h"

PositionTable& Positions() {
  static PositionTable table;
  return table;
}

void PreparePositions(PositionTable& table) {
  for (PositionSlot& slot : table.slots) {
    slot.records = std::make_unique<PositionRecord[]>(kSlotCapacity);
    slot.fill = 0;
  }
  table.index.clear();
  table.newPosition = false;
  table.endMarker = 0;
}

void ReleasePositions(PositionTable& table) {
  for (PositionSlot& slot : table.slots) {
    slot.records.reset();
    slot.fill = 0;
  }
  table.index.clear();
  table.index.shrink_to_fit();
}

static uint8_t SquareCode(const BoardCell& cell) {
  if (cell.kind == NoPiece) return 0;
  return static_cast<uint8_t>(2 * cell.kind + cell.colour - 1);
}

PackedBoard PackBoard(const Board& board) {
  PackedBoard packed{};
  for (int i = 0; i < kPackedBoardSize; ++i) {
    const BoardCell* pair = &board.cells[2 * i];  // rank i/4+1, files 2*(i%4)+1 and +2
    packed[i] = static_cast<uint8_t>(SquareCode(pair[0]) << 4 | SquareCode(pair[1]));
  }
  return packed;
}

int SlotOf(const PackedBoard& packed) {
  int sum = 0;
  for (uint8_t byte : packed) sum += byte;
  return sum % kSlotCount;
}

PositionRecord PackPosition(const Board& board, int16_t ply, int16_t game) {
  PositionRecord candidate;
  candidate.board = PackBoard(board);
  RunState& state = State();
  if (state.resultApplies) {
    switch (state.gameResult) {
      case 1:
        candidate.whiteWins = 1;
        break;
      case 3:
        candidate.blackWins = 1;
        break;
      case 0:
        state.unknownResultsSeen = true;
        [[fallthrough]];
      default:
        candidate.draws = 1;
        break;
    }
  }
  candidate.firstGame = game;
  candidate.occurrences = 1;
  candidate.sideFlag = ply % 2 != 0 ? 1 : 0;
  return candidate;
}

static bool SamePosition(const PositionRecord& a, const PositionRecord& b) {
  return a.sideFlag == b.sideFlag && std::memcmp(a.board.data(), b.board.data(), kPackedBoardSize) == 0;
}

PositionFault EnterPosition(PositionTable& table, const Board& board, int16_t ply, int16_t game) {
  PositionRecord candidate = PackPosition(board, ply, game);
  PositionSlot& slot = table.slots[SlotOf(candidate.board)];
  RunState& state = State();
  for (int j = 0; j < slot.fill; ++j) {
    PositionRecord& stored = slot.records[j];
    if (!SamePosition(stored, candidate)) continue;
    stored.occurrences = static_cast<int16_t>(stored.occurrences + candidate.occurrences);
    if (state.resultApplies) {
      stored.whiteWins = static_cast<int16_t>(stored.whiteWins + candidate.whiteWins);
      stored.draws = static_cast<int16_t>(stored.draws + candidate.draws);
      stored.blackWins = static_cast<int16_t>(stored.blackWins + candidate.blackWins);
    }
    table.newPosition = false;
    state.currentPosition = stored.number;
    return PositionFault::None;
  }
  if (slot.fill >= kSlotCapacity) return PositionFault::SlotFull;
  // The count shows the 32001st position when the report prints it.
  state.uniquePositions = static_cast<int16_t>(state.uniquePositions + 1);
  if (state.uniquePositions > kMaxPositions) return PositionFault::TooManyPositions;
  candidate.number = state.uniquePositions;
  slot.records[slot.fill] = candidate;
  slot.fill = static_cast<int16_t>(slot.fill + 1);
  table.newPosition = true;
  state.currentPosition = candidate.number;
  return PositionFault::None;
}

const char* PositionFaultText(PositionFault fault) {
  switch (fault) {
    case PositionFault::SlotFull:
      return "Game collection (or move range) too large (slots)";
    case PositionFault::TooManyPositions:
      return "More than 32,000 unique positions";
    case PositionFault::None:
      break;
  }
  return "";
}

PositionFault EnterEndMarker(PositionTable& table) {
  const Board empty{};
  State().resultApplies = false;
  PositionFault fault = EnterPosition(table, empty, 0, 0);
  if (fault == PositionFault::None) table.endMarker = State().currentPosition;
  return fault;
}

void BuildPositionIndex(PositionTable& table) {
  const int16_t count = State().uniquePositions;
  table.index.assign(count + 1, PositionIndexEntry{});
  for (int16_t k = 1; k <= count; ++k) table.index[k].number = k;
  for (int s = 0; s < kSlotCount; ++s) {
    const PositionSlot& slot = table.slots[s];
    for (int16_t j = 1; j <= slot.fill; ++j) {
      PositionIndexEntry& entry = table.index[slot.records[j - 1].number];
      entry.record = j;
      entry.slot = static_cast<uint8_t>(s);
    }
  }
}

PositionRecord& LocateRecord(PositionTable& table, int16_t number) {
  const PositionIndexEntry& entry = table.index[number];
  return table.slots[entry.slot].records[entry.record - 1];
}
