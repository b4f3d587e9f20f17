#include "tree/position_table.h"

#include <cstring>

#include "run/run_state.h"

PositionTable& Positions() {
  static PositionTable table;
  return table;
}

namespace {

constexpr std::size_t kFirstCells = 1024;

uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// The upper half of a hash: it places a position in the index (from its
// low bits up) and turns most misses away, so that doubling the index
// needs neither the records nor their hashes.
uint32_t CheckOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

bool SamePosition(const PositionRecord& r, const PositionKey& key) {
  return r.sideFlag == key.sideFlag && std::memcmp(r.board.data(), key.board.data(), kPackedBoardSize) == 0;
}

// The cell holding the position of key, or the free cell where it belongs.
PositionCell& CellFor(PositionTable& table, const PositionKey& key) {
  const std::size_t mask = table.cells.size() - 1;
  const uint32_t check = CheckOf(key.hash);
  for (std::size_t i = check & mask;; i = (i + 1) & mask) {
    PositionCell& cell = table.cells[i];
    if (cell.number == 0) return cell;
    if (cell.check == check && SamePosition(table.records[cell.number - 1], key)) return cell;
  }
}

// Doubles the hash index once it is half full.
void GrowCells(PositionTable& table) {
  if (table.records.size() * 2 < table.cells.size()) return;
  std::vector<PositionCell> grown(table.cells.size() * 2);
  const std::size_t mask = grown.size() - 1;
  for (const PositionCell& cell : table.cells) {
    if (cell.number == 0) continue;
    std::size_t i = cell.check & mask;
    while (grown[i].number != 0) i = (i + 1) & mask;
    grown[i] = cell;
  }
  table.cells = std::move(grown);
}

void CountResult(const TableLimits& limits, PositionRecord& r) {
  RunState& state = State();
  switch (state.gameResult) {
    case 1:
      r.whiteWins = RaisedCount(limits, r.whiteWins, 1);
      break;
    case 3:
      r.blackWins = RaisedCount(limits, r.blackWins, 1);
      break;
    case 0:
      state.unknownResultsSeen = true;
      [[fallthrough]];
    default:
      r.draws = RaisedCount(limits, r.draws, 1);
      break;
  }
}

}  // namespace

void PreparePositions(PositionTable& table, const TableLimits& limits) {
  table.limits = limits;
  table.hash = HashPosition;
  table.records.clear();
  table.cells.assign(kFirstCells, PositionCell{});
  table.slots = {};
  table.index.clear();
  table.newPosition = false;
  table.endMarker = 0;
}

void ReleasePositions(PositionTable& table) {
  std::vector<PositionRecord>().swap(table.records);
  std::vector<PositionCell>().swap(table.cells);
  table.slots = {};
  std::vector<PositionIndexEntry>().swap(table.index);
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

uint64_t HashPosition(const PackedBoard& board, uint8_t sideFlag) {
  uint64_t words[kPackedBoardSize / 8];
  std::memcpy(words, board.data(), sizeof words);
  uint64_t h = sideFlag + 0x9e3779b97f4a7c15ULL;
  for (uint64_t w : words) h = Mix(h ^ w) + 0x9e3779b97f4a7c15ULL;
  return h;
}

PositionKey KeyOf(const Board& board, int32_t ply, PositionHash hash) {
  PositionKey key;
  key.board = PackBoard(board);
  key.sideFlag = ply % 2 != 0 ? 1 : 0;
  key.hash = hash(key.board, key.sideFlag);
  return key;
}

PositionFault EnterKey(PositionTable& table, const PositionKey& key, int32_t game) {
  RunState& state = State();
  PositionCell& cell = CellFor(table, key);
  if (cell.number != 0) {
    PositionRecord& stored = table.records[cell.number - 1];
    stored.occurrences = RaisedCount(table.limits, stored.occurrences, 1);
    if (state.resultApplies) CountResult(table.limits, stored);
    table.newPosition = false;
    state.currentPosition = stored.number;
    return PositionFault::None;
  }
  PositionSlot& slot = table.slots[SlotOf(key.board)];
  if (slot.fill >= table.limits.slotCapacity) return PositionFault::SlotFull;
  // The count shows the 32001st position when the report prints it.
  state.uniquePositions = state.uniquePositions + 1;
  if (state.uniquePositions > table.limits.positions) return PositionFault::TooManyPositions;
  PositionRecord& r = table.records.emplace_back();
  r.board = key.board;
  r.sideFlag = key.sideFlag;
  r.number = state.uniquePositions;
  r.firstGame = game;
  r.occurrences = 1;
  if (state.resultApplies) CountResult(table.limits, r);
  cell = PositionCell{CheckOf(key.hash), r.number};
  ++slot.fill;
  table.newPosition = true;
  state.currentPosition = r.number;
  GrowCells(table);
  return PositionFault::None;
}

void PrefetchCell(const PositionTable& table, const PositionKey& key) {
  __builtin_prefetch(&table.cells[CheckOf(key.hash) & (table.cells.size() - 1)]);
}

int32_t PrefetchRecord(const PositionTable& table, const PositionKey& key) {
  const std::size_t mask = table.cells.size() - 1;
  const uint32_t check = CheckOf(key.hash);
  for (std::size_t i = check & mask;; i = (i + 1) & mask) {
    const PositionCell& cell = table.cells[i];
    if (cell.number == 0) return 0;
    if (cell.check == check) {
      __builtin_prefetch(&table.records[cell.number - 1]);
      return cell.number;
    }
  }
}

PositionFault EnterPosition(PositionTable& table, const Board& board, int32_t ply, int32_t game) {
  return EnterKey(table, KeyOf(board, ply, table.hash), game);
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
  const int32_t count = State().uniquePositions;
  table.index.assign(count + 1, PositionIndexEntry{});
  for (int32_t k = 1; k <= count; ++k) table.index[k].number = k;
}

PositionRecord& LocateRecord(PositionTable& table, int32_t number) { return table.records[number - 1]; }
