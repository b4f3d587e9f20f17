/*
 * Keeps one record for each distinct position, numbered from 1, so that number n lies at records[n
 * - 1] and 0 can mark a free index cell. A hash picks a shard, and the shard's cells, probed in
 * turn, lead from a key to its number. EnterKey enters positions one at a time. A batch goes shard
 * by shard instead: LookUpShardKeys holds new positions back, and once the caller has numbered
 * them, SettleShardKeys, MakeRoomForPositions, StoreShardRecords and SettleHeldBackSlots bring
 * them into the index, the records and the slots. PreparePositions comes before all of this, and
 * the count of positions is shared through Counts().
 */
#include "tree/position_table.h"
#include "games/game_store.h"
#include "tree/hash_cells.h"
#include "tree/tree_counts.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>


PositionTable& Positions() {
  static PositionTable table;
  return table;
}

namespace {

constexpr std::size_t kFirstCells = 1024;

// Every step can be undone (a shift folded in, an odd multiplier), so no two inputs give the same
// output.
uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// The upper half of a hash: it places a position in the index and turns
// most misses away, so that growing the index needs neither the records
// nor their hashes.
uint32_t CheckOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

// Compares the whole board and the side, because different positions can share the 32 bits of a
// check.
bool SamePosition(const PositionRecord& r, const PositionKey& key) {
  return r.sideFlag == key.sideFlag && std::memcmp(r.board.data(), key.board.data(), kPackedCellsSize) == 0;
}

PositionShard& ShardOf(PositionTable& table, uint64_t hash) { return table.shards[ShardOfHash(table, hash)]; }

// The cell holding the position of key, or the free cell where it belongs.
PositionCell& CellFor(PositionTable& table, PositionShard& shard, const PositionKey& key) {
  const std::size_t size = shard.cells.size();
  const uint32_t check = CheckOf(key.hash);
  // The walk ends only at a match or a free cell, so a shard must keep a free cell; EnterKey calls
  // GrowCells after each new entry for this reason.
  for (std::size_t i = HomeCell(check, size);; i = NextCell(i, size)) {
    PositionCell& cell = shard.cells[i];
    if (cell.number == 0) return cell;
    if (cell.check == check && SamePosition(table.records[cell.number - 1], key)) return cell;
  }
}

// Grows a shard's hash index once it would be full (IndexFull) with used
// cells taken, for about expected more as well.
void GrowCells(PositionShard& shard, std::size_t used, std::size_t expected) {
  if (!IndexFull(used, shard.cells.size())) return;
  const std::size_t size = GrownSizeFor(used, expected, shard.cells.size());
  std::vector<PositionCell> grown(size);
  // The cells hold distinct positions, so each goes to the first free cell without being compared
  // with others.
  for (const PositionCell& cell : shard.cells) {
    if (cell.number == 0) continue;
    std::size_t i = HomeCell(cell.check, size);
    while (grown[i].number != 0) i = NextCell(i, size);
    grown[i] = cell;
  }
  shard.cells = std::move(grown);
}

// The count of r that result goes to; an unknown result counts as a draw.
StoredCount& TallyOf(PositionRecord& r, uint8_t result) {
  return result == 1 ? r.whiteWins : result == 3 ? r.blackWins : r.draws;
}

// Counts result at r; tells whether it was an unknown one.
bool CountResult(const TableLimits& limits, PositionRecord& r, uint8_t result) {
  RaiseStoredCount(limits, TallyOf(r, result));
  return result == static_cast<uint8_t>(GameResult::Unknown);
}

// Reads the result of the game in progress from Counts(), which must be set before the game's
// positions are entered. The flag is only raised here, not cleared.
void CountResultOfRun(const TableLimits& limits, PositionRecord& r) {
  TreeCounts& state = Counts();
  if (CountResult(limits, r, state.gameResult)) state.unknownResultsSeen = true;
}

}  // namespace

// Leaves Counts().uniquePositions alone. It must be back at 0 before the first entry, since
// EnterKey takes the number from that count but puts the record at the end of records.
void PreparePositions(PositionTable& table, const TableLimits& limits) {
  table.limits = limits;
  table.hash = HashPosition;
  table.records.clear();
  table.shards.assign(static_cast<std::size_t>(limits.mergeShards), PositionShard{});
  for (PositionShard& shard : table.shards) shard.cells.assign(kFirstCells, PositionCell{});
  table.slots = {};
  table.index.clear();
  table.newPosition = false;
  table.endMarker = 0;
}

void ReleasePositions(PositionTable& table) {
  table.records.Release();
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<PositionShard>().swap(table.shards);
  table.slots = {};
  table.index.Release();
}

// Records can still be read by number afterwards, but no key can be looked up or entered until
// PreparePositions makes new shards.
void ReleasePositionLookUp(PositionTable& table) { FreeShards(table.shards); }

// The order of the bytes does not matter, so boards with the same bytes rearranged share a slot. A
// slot plays no part in finding a position; EnterKey only limits how many new ones may fall into
// it.
int SlotOf(const PackedCells& packed) {
  int sum = 0;
  for (uint8_t byte : packed) sum += byte;
  return sum % kSlotCount;
}

uint64_t HashPosition(const PackedCells& board, uint8_t sideFlag) {
  static_assert(kPackedCellsSize == 32);
  uint64_t w[4];
  // Copying the bytes avoids reading the array through a pointer of another type or alignment.
  std::memcpy(w, board.data(), sizeof w);
  // Each word is scrambled on its own, all at once (an odd multiplier and a
  // rotation take no two words to one), and the result mixed once: a
  // position is hashed at every ply of every game.
  const uint64_t spread = (w[0] ^ 0x9e3779b97f4a7c15ULL) * 0xbf58476d1ce4e5b9ULL ^
                          std::rotl((w[1] ^ 0x94d049bb133111ebULL) * 0xd6e8feb86659fd93ULL, 16) ^
                          std::rotl((w[2] ^ 0xa0761d6478bd642fULL) * 0xe7037ed1a0b428dbULL, 32) ^
                          std::rotl((w[3] ^ 0x8ebc6af09c88c6e3ULL) * 0x589965cc75374cc3ULL, 48);
  // The side changes the input of Mix, which takes no two values to one, so the same board with
  // the other side has a different hash.
  return Mix(spread ^ sideFlag);
}

// Odd plies set the side flag: ply 0 gives 0, ply 7 gives 1. hash must be the function of the
// table the key is used with, or the key will miss positions that are there.
PositionKey KeyOf(const PackedCells& packed, int32_t ply, PositionHash hash) {
  PositionKey key;
  key.board = packed;
  key.sideFlag = ply % 2 != 0 ? 1 : 0;
  key.hash = hash(key.board, key.sideFlag);
  return key;
}

PositionKey KeyOf(const Board& board, int32_t ply, PositionHash hash) { return KeyOf(PackCells(board), ply, hash); }

PositionFault EnterKey(PositionTable& table, const PositionKey& key, int32_t game) {
  TreeCounts& state = Counts();
  PositionShard& shard = ShardOf(table, key.hash);
  PositionCell& cell = CellFor(table, shard, key);
  if (cell.number != 0) {
    PositionRecord& stored = table.records[cell.number - 1];
    RaiseStoredCount(table.limits, stored.occurrences);
    if (state.resultApplies) CountResultOfRun(table.limits, stored);
    table.newPosition = false;
    state.currentPosition = cell.number;
    return PositionFault::None;
  }
  PositionSlot& slot = table.slots[SlotOf(key.board)];
  // Checked before anything is changed, so a full slot leaves the table and the count as they
  // were.
  if (slot.fill >= table.limits.slotCapacity) return PositionFault::SlotFull;
  // The count shows the 32001st position when the report prints it.
  state.uniquePositions = state.uniquePositions + 1;
  // On this fault the count is already one above the number of records, while newPosition and
  // currentPosition still describe the entry before.
  if (state.uniquePositions > table.limits.positions) return PositionFault::TooManyPositions;
  PositionRecord& r = table.records.emplace_back();
  r.board = key.board;
  r.sideFlag = key.sideFlag;
  r.firstGame = static_cast<uint32_t>(game);
  r.occurrences = 1;
  if (state.resultApplies) CountResultOfRun(table.limits, r);
  // cell refers into shard.cells, so it is filled before GrowCells, which may replace that vector.
  cell = PositionCell{CheckOf(key.hash), state.uniquePositions};
  ++shard.used;
  ++slot.fill;
  table.newPosition = true;
  state.currentPosition = state.uniquePositions;
  GrowCells(shard, shard.used, 0);
  return PositionFault::None;
}

void PrefetchCell(const PositionTable& table, const PositionKey& key) {
  const std::vector<PositionCell>& cells = table.shards[ShardOfHash(table, key.hash)].cells;
  __builtin_prefetch(&cells[HomeCell(CheckOf(key.hash), cells.size())]);
}

int32_t PrefetchRecord(const PositionTable& table, const PositionKey& key) {
  const std::vector<PositionCell>& cells = table.shards[ShardOfHash(table, key.hash)].cells;
  const std::size_t size = cells.size();
  const uint32_t check = CheckOf(key.hash);
  for (std::size_t i = HomeCell(check, size);; i = NextCell(i, size)) {
    const PositionCell& cell = cells[i];
    if (cell.number == 0) return 0;
    if (cell.check == check) {
      // A record spans two cache lines at most.
      const auto* record = reinterpret_cast<const char*>(&table.records[cell.number - 1]);
      __builtin_prefetch(record);
      __builtin_prefetch(record + sizeof(PositionRecord) - 1);
      // Only the check was compared, so this number may belong to another position; KnownPosition
      // gives the certain answer.
      return cell.number;
    }
  }
}

// Returns 0 for a position not in the table. It only reads, so threads may share it while none
// enters positions or grows the index.
int32_t KnownPosition(const PositionTable& table, const PositionKey& key) {
  const std::vector<PositionCell>& cells = table.shards[ShardOfHash(table, key.hash)].cells;
  const std::size_t size = cells.size();
  const uint32_t check = CheckOf(key.hash);
  for (std::size_t i = HomeCell(check, size); cells[i].number != 0; i = NextCell(i, size)) {
    const PositionCell& cell = cells[i];
    if (cell.check == check && SamePosition(table.records[cell.number - 1], key)) {
      return cell.number;
    }
  }
  return 0;
}

namespace {

void AddToCount(StoredCount& count, StoredCount n) {
  // Relaxed order is enough because the sums do not depend on the order of the additions and no
  // other data is passed on through them.
  std::atomic_ref<StoredCount>(count).fetch_add(n, std::memory_order_relaxed);
}

}  // namespace

// Low numbers are counted in held without atomics, so two threads must not share one held at a
// time. Their records lack these visits until AddHeldCounts runs; higher numbers go straight to
// the record.
void CountKnownPosition(PositionTable& table, HeldCounts& held, int32_t number, uint8_t result) {
  if (number <= kHeldPositions) {
    if (held.counts.empty()) held.counts.assign(kHeldPositions, {});
    HeldCounts::Counts& counts = held.counts[number - 1];
    // Only the first visit lists the number, so AddHeldCounts meets each one once.
    if (counts.visits++ == 0) held.touched.push_back(number);
    if (result != kNoResult) ++counts.results[result];
    return;
  }
  PositionRecord& r = table.records[number - 1];
  AddToCount(r.occurrences, 1);
  if (result != kNoResult) AddToCount(TallyOf(r, result), 1);
}

// A position held with three visits and results 1, 1 and 3 adds 3 to occurrences, 2 to whiteWins
// and 1 to blackWins, in three additions at most for the whole batch of visits.
void AddHeldCounts(PositionTable& table, HeldCounts& held) {
  for (const int32_t number : held.touched) {
    PositionRecord& r = table.records[number - 1];
    HeldCounts::Counts& counts = held.counts[number - 1];
    AddToCount(r.occurrences, counts.visits);
    for (uint8_t result = 0; result < counts.results.size(); ++result) {
      if (counts.results[result] != 0) AddToCount(TallyOf(r, result), counts.results[result]);
    }
    // Back to zero, so that the next visit counts as a first one and lists the number again.
    counts = {};
  }
  held.touched.clear();
}

// The shard's own index is not asked, so the keys in own must be new to the table and belong to
// shard s. Repeats within own are merged into one pending position. Own should run in game order,
// since firstGame and firstSlot come from the first slot seen. Returns whether an unknown result
// was counted.
bool LookUpShardKeys(PositionTable& table, std::span<const MergeSlot> own, std::size_t s,
                     std::span<int32_t> numbers, std::span<uint8_t> fresh) {
  PositionShard& shard = table.shards[s];
  shard.pending.clear();
  const std::size_t count = own.size();
  // Twice as many cells as slots: the held-back positions fill half at most.
  const std::size_t size = std::max<std::size_t>(16, 2 * count);
  // A number in these cells is a place in pending plus one, not a position number.
  shard.pendingCells.assign(size, PositionCell{});
  const int64_t shards = static_cast<int64_t>(table.shards.size());
  bool unknown = false;
  // The keys ahead are asked for from memory while this one is entered.
  constexpr std::size_t kKeysAhead = 16;
  for (std::size_t k = 0; k < count; ++k) {
    if (k + kKeysAhead < count) {
      // A key spans two cache lines at most.
      const auto* ahead = reinterpret_cast<const char*>(own[k + kKeysAhead].key);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + sizeof(PositionKey) - 1);
    }
    const MergeSlot& slot = own[k];
    const PositionKey& key = *slot.key;
    const int64_t i = slot.slot;
    const uint32_t check = CheckOf(key.hash);
    std::size_t c = HomeCell(check, size);
    while (shard.pendingCells[c].number != 0 &&
           (shard.pendingCells[c].check != check ||
            !SamePosition(shard.pending[shard.pendingCells[c].number - 1].record, key))) {
      c = NextCell(c, size);
    }
    PositionCell& cell = shard.pendingCells[c];
    if (cell.number == 0) {
      PendingPosition& p = shard.pending.emplace_back();
      p.record.board = key.board;
      p.record.sideFlag = key.sideFlag;
      p.record.firstGame = static_cast<uint32_t>(slot.game);
      p.hash = key.hash;
      p.firstSlot = i;
      cell = PositionCell{check, static_cast<int32_t>(shard.pending.size())};
      // Marks only the slot that first brought the position; other entries are left untouched, so
      // the caller must have cleared them.
      fresh[i] = 1;
    }
    const int64_t place = cell.number - 1;
    PositionRecord& r = shard.pending[place].record;
    // The first visit is counted here as well, whereas EnterKey starts a new record at 1.
    RaiseStoredCount(table.limits, r.occurrences);
    // A held-back position is referred to by its place and shard.
    numbers[i] = static_cast<int32_t>(-1 - place * shards - static_cast<int64_t>(s));
    if (slot.result != kNoResult && CountResult(table.limits, r, slot.result)) unknown = true;
  }
  return unknown;
}

// numbers must already hold the final number at each pending position's firstSlot.
void SettleShardKeys(PositionTable& table, std::span<const int32_t> numbers, std::size_t s,
                     double batchesToCome) {
  PositionShard& shard = table.shards[s];
  // The index grows once for the whole batch, before its cells are asked
  // for, and for the batches to come as many new positions as this one's.
  const std::size_t pending = shard.pending.size();
  // With 1000 pending and 2.5 batches to come, the index is sized for 2500 more positions beyond
  // the 1000.
  GrowCells(shard, shard.used + pending, static_cast<std::size_t>(static_cast<double>(pending) * batchesToCome));
  constexpr std::size_t kCellsAhead = 8;
  const std::size_t size = shard.cells.size();
  for (std::size_t k = 0; k < shard.pending.size(); ++k) {
    if (k + kCellsAhead < shard.pending.size()) {
      __builtin_prefetch(&shard.cells[HomeCell(CheckOf(shard.pending[k + kCellsAhead].hash), size)]);
    }
    const PendingPosition& p = shard.pending[k];
    std::size_t i = HomeCell(CheckOf(p.hash), size);
    while (shard.cells[i].number != 0) i = NextCell(i, size);
    // No comparison is needed, as pending positions differ from one another and from those in the
    // index.
    shard.cells[i] = PositionCell{CheckOf(p.hash), numbers[p.firstSlot]};
  }
  shard.used += shard.pending.size();
}

// Ranges may run side by side: only negative entries are written, and the first slots read here
// already hold their final numbers.
void SettleHeldBackSlots(const PositionTable& table, std::span<int32_t> numbers, int64_t first, int64_t last) {
  const int64_t shards = static_cast<int64_t>(table.shards.size());
  for (int64_t i = first; i < last; ++i) {
    if (numbers[i] >= 0) continue;
    // Undoes the coding of LookUpShardKeys. With 4 shards, place 2 in shard 3 was stored as -1 - 8
    // - 3 = -12; here ref is 11, 11 % 4 gives shard 3 and 11 / 4 gives place 2.
    const int64_t ref = -1 - static_cast<int64_t>(numbers[i]);
    numbers[i] = numbers[table.shards[ref % shards].pending[ref / shards].firstSlot];
  }
}

// The count must include the batch's new positions by now, or StoreShardRecords would write past
// the end.
void MakeRoomForPositions(PositionTable& table) {
  GrowOnPopulatedPages(table.records, static_cast<std::size_t>(Counts().uniquePositions));
}

// Shards can be stored at the same time because each position has its own number. The pending
// lists stay for SettleHeldBackSlots until the next LookUpShardKeys clears them.
void StoreShardRecords(PositionTable& table, std::span<const int32_t> numbers, std::size_t s) {
  for (const PendingPosition& p : table.shards[s].pending) {
    table.records[numbers[p.firstSlot] - 1] = p.record;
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

// The marker is entered like any position, so it takes a number and can meet either fault;
// endMarker then keeps its earlier value. Results are switched off first so that none is counted
// for it, and they stay off.
PositionFault EnterEndMarker(PositionTable& table) {
  const Board empty{};
  Counts().resultApplies = false;
  PositionFault fault = EnterPosition(table, empty, 0, 0);
  if (fault == PositionFault::None) table.endMarker = Counts().currentPosition;
  return fault;
}

void BuildPositionIndex(PositionTable& table) {
  const int32_t count = Counts().uniquePositions;
  // One entry more than there are positions, so that a number indexes the table directly. The size
  // is fixed here, so the last position must have been entered.
  table.index = FilledTable(static_cast<std::size_t>(count) + 1, PositionIndexEntry{});
}

// number must lie between 1 and the number of records; the reference holds only until records
// grows.
PositionRecord& LocateRecord(PositionTable& table, int32_t number) { return table.records[number - 1]; }
