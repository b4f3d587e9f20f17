#pragma once
// The distinct positions that the replayed games pass through. A position is
// packed into 32 bytes and found again through a hash of its packed board
// and side, always confirmed by the packed board itself, so that two
// positions are never taken for one. Positions are numbered in order of
// first appearance. The 16 slots of the default mode, chosen by the byte sum
// of the packed board, remain as fill counts that bound each share of the
// table. The count of positions is TreeCounts::uniquePositions.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "games/move_text.h"
#include "position/position_model.h"
#include "support/mapped_blocks.h"
#include "support/mappable_table.h"
#include "support/table_limits.h"
#include "tree/parallel_ranges.h"

constexpr int kSlotCount = 16;

// A position as a replay hands it on: the packed board, its side (1 when
// reached under an odd ply) and the hash of both.
struct PositionKey {
  PackedCells board{};
  uint64_t hash = 0;
  uint8_t sideFlag = 0;
};

using PositionHash = uint64_t (*)(const PackedCells& board, uint8_t sideFlag);
// The hash the table uses unless a test puts another in its place.
uint64_t HashPosition(const PackedCells& board, uint8_t sideFlag);

// 52 bytes, without padding: a table of positions costs its boards and
// little more. The record of position number k is the table's [k - 1].
struct PositionRecord {
  PackedCells board{};
  StoredCount whiteWins = 0;
  StoredCount draws = 0;  // unknown results count here too
  StoredCount blackWins = 0;
  StoredCount occurrences = 0;
  uint32_t firstGame : 31 = 0;  // 0 for the end-marker position
  uint32_t sideFlag : 1 = 0;    // 1 when entered under an odd ply
};
static_assert(sizeof(PositionRecord) == kPackedCellsSize + 5 * sizeof(uint32_t));

struct PositionSlot {
  int32_t fill = 0;
};

struct PositionIndexEntry {
  // Order number after cycle handling; the depth after back-solving.
  int32_t order = 0;
};

// One cell of the hash index: a position number (0 = free) and the upper
// half of its hash, which turns most misses away without reading a record.
struct PositionCell {
  uint32_t check = 0;
  int32_t number = 0;
};

// A position a batch merge met for the first time, held in its shard until
// the batch has numbered its new positions in file order.
struct PendingPosition {
  PositionRecord record;
  uint64_t hash = 0;
  int64_t firstSlot = 0;  // the batch slot where it was met first
};

// A share of the hash index chosen by the low bits of the hash; a batch
// merge gives each shard to one thread, and no two shards share a cache
// line, so that the threads do not take it from each other.
struct alignas(64) PositionShard {
  std::vector<PositionCell> cells;  // grown as tree/hash_cells.h says
  std::size_t used = 0;
  std::vector<PendingPosition> pending;
  // The held-back positions by hash, numbered by their place in pending
  // from 1: a batch's index of its own, small enough to stay in a core's
  // cache.
  std::vector<PositionCell> pendingCells;
};

// Why entering a position stopped the run.
enum class PositionFault { None, SlotFull, TooManyPositions };

struct PositionTable {
  TableLimits limits;
  PositionHash hash = HashPosition;  // tests put a weaker one in place after PreparePositions
  // Position number k at [k - 1].
  MappableTable<PositionRecord, MappedBlockAllocator<PositionRecord>> records;
  std::vector<PositionShard> shards;  // limits.mergeShards of them
  std::array<PositionSlot, kSlotCount> slots;
  // Entry k for position number k; entry 0 is unused.
  MappableTable<PositionIndexEntry, UnfilledAllocator<PositionIndexEntry>> index;
  // Set by the last EnterPosition that stored a new record, cleared by the
  // next recorded transition.
  bool newPosition = false;
  int32_t endMarker = 0;
};

// The one table of the run.
PositionTable& Positions();

// Empties the table for a run under the given limits.
void PreparePositions(PositionTable& table, const TableLimits& limits = Limits());
// Gives back the records and the index.
void ReleasePositions(PositionTable& table);
// Gives back the hash index once every position is entered: the tables are
// walked by number from then on.
void ReleasePositionLookUp(PositionTable& table);

// The slot of a packed board: the sum of its bytes modulo 16.
int SlotOf(const PackedCells& packed);
// The key of a board reached under ply.
PositionKey KeyOf(const Board& board, int32_t ply, PositionHash hash = HashPosition);
PositionKey KeyOf(const PackedCells& packed, int32_t ply, PositionHash hash = HashPosition);

// Looks the position up and stores it if it is new; sets
// TreeCounts::currentPosition and the new-position flag. Counts the game
// result from TreeCounts when result applies (an unknown result counts as a
// draw and sets unknownResultsSeen). On a fault nothing is stored and the
// caller ends the run with PositionFaultText.
PositionFault EnterKey(PositionTable& table, const PositionKey& key, int32_t game);
PositionFault EnterPosition(PositionTable& table, const Board& board, int32_t ply, int32_t game);
// Hints for a caller that knows the keys it enters next: the first asks
// for key's cell of the index, the second for the record the index names
// there (or 0 when it names none), both to be fetched from memory early.
void PrefetchCell(const PositionTable& table, const PositionKey& key);
int32_t PrefetchRecord(const PositionTable& table, const PositionKey& key);
// The number of the position of key, or 0 when it is not in the table; for
// replays that look up while nothing enters.
int32_t KnownPosition(const PositionTable& table, const PositionKey& key);
// The visits and results that one replaying thread counted of the first
// positions numbered, until it adds them to their records: those are the
// common openings, which every thread reaches at nearly every game, and
// counting them in their records at once would pass the records' memory
// from core to core at each visit, for the counts and for the boards read
// beside them.
constexpr int32_t kHeldPositions = 8192;
struct HeldCounts {
  struct Counts {
    StoredCount visits = 0;
    std::array<StoredCount, 4> results{};  // by GameResult
  };
  std::vector<Counts> counts;    // [number - 1]
  std::vector<int32_t> touched;  // the numbers counted since the last adding
};

// Counts a visit of position number, and result unless it is kNoResult, as
// a batch merge would; for those replays, any number of them at once, in
// tables of wide counts (which no run of games fills). The first positions
// are counted in held until AddHeldCounts.
void CountKnownPosition(PositionTable& table, HeldCounts& held, int32_t number, uint8_t result);
// Adds what held counted to the records, and empties it.
void AddHeldCounts(PositionTable& table, HeldCounts& held);
const char* PositionFaultText(PositionFault fault);

// One position a batch merge enters, as its shard takes it: its key, its
// place among the slots of the batch, the game, and the result to count
// there (kNoResult but at a game's last ply).
constexpr uint8_t kNoResult = 0xff;
struct MergeSlot {
  const PositionKey* key = nullptr;
  int64_t slot = 0;
  int32_t game = 0;
  uint8_t result = kNoResult;
};

// The shard of a position's hash.
inline uint16_t ShardOfHash(const PositionTable& table, uint64_t hash) {
  return static_cast<uint16_t>(hash & (table.shards.size() - 1));
}

// A batch merge of positions, for tables that cannot fill up; each shard
// is taken by one thread at a time, in any order. Step one, for shard s:
// the keys of its slots (own, in slot order), none of them in the table
// (the replays looked them up), are held back in the shard and counted
// there; numbers[i] refers to the held-back position below 0, and fresh[i]
// marks the slot i where it was met first. Returns whether an unknown
// result was counted.
bool LookUpShardKeys(PositionTable& table, std::span<const MergeSlot> own, std::size_t s,
                     std::span<int32_t> numbers, std::span<uint8_t> fresh);
// Step two numbers the new positions in slot order, into numbers at their
// first slots. Step three, for shard s: enters its held-back positions
// into the index under their numbers; and on one thread per range of slots,
// puts the numbers into the slots [first, last) that referred to held-back
// positions. A shard's index that must grow makes room for batchesToCome
// more batches that bring as many new positions as this one.
void SettleShardKeys(PositionTable& table, std::span<const int32_t> numbers, std::size_t s,
                     double batchesToCome);
void SettleHeldBackSlots(const PositionTable& table, std::span<int32_t> numbers, int64_t first, int64_t last);
// Then, on one thread, room for the records of the new positions, and for
// shard s, the records of its held-back positions, until the next batch
// holds positions back.
void MakeRoomForPositions(PositionTable& table);
void StoreShardRecords(PositionTable& table, std::span<const int32_t> numbers, std::size_t s);

// Enters the empty board under ply 0 for game 0 as the end-marker position.
PositionFault EnterEndMarker(PositionTable& table);

// One entry per position, order words 0, written on every core.
void BuildPositionIndex(PositionTable& table);
// The record of position number (1..uniquePositions).
PositionRecord& LocateRecord(PositionTable& table, int32_t number);
