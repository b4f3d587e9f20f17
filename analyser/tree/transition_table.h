#pragma once
// The moves between positions: each distinct (from, to) pair once, with the
// number of its move text in the move-text table. Pairs and texts are found
// again through hash indexes while the tables are filled. The counts are
// TreeCounts::transitions and TreeCounts::uniqueTextMoves.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "games/move_text.h"
#include "tree/parallel_ranges.h"
#include "tree/position_table.h"
#include "support/mappable_table.h"
#include "support/table_limits.h"

constexpr int16_t kMaxTransitions = 6500;
constexpr int16_t kMaxMoveTexts = 4000;
// from and to of a transition that cycle handling has deleted.
constexpr int32_t kDeleted = std::numeric_limits<int32_t>::max();

struct Transition {
  int32_t from = 0;
  int32_t to = 0;
  int32_t fromOrder = 0;  // order numbers written by cycle handling
  int32_t toOrder = 0;
  int32_t move = 0;  // cell of the move text
};

enum class SortOrder { ByNumbers, ByOrderNumbers };

enum class TransitionFault { None, TooManyTexts, TooManyNew, TooManyKnown };

// An open-addressing index from a 64-bit key to a record number (0 = free),
// grown as tree/hash_cells.h says. A cell holds the number and 32 bits of
// the key's hash, which place it and turn most misses away; the record
// named confirms the key.
struct IndexCell {
  uint32_t check = 0;
  int32_t number = 0;
};
struct HashIndex {
  std::vector<IndexCell> cells;
  std::size_t used = 0;
};

// A pair a batch merge met for the first time, held in its shard until the
// batch has numbered its new transitions in file order.
struct PendingPair {
  int32_t from = 0;
  int32_t to = 0;
  int32_t move = 0;
  int64_t firstSlot = 0;
};

// The pairs recorded, and those a batch merge holds back: each cell holds
// its pair's key whole (0 = free, as no pair leaves position 0), so that a
// look-up is answered by the index alone, without reading a record. Grown
// as tree/hash_cells.h says.
struct PairSet {
  std::vector<uint64_t> cells;
  std::size_t used = 0;
};

// A share of the pair index, chosen by bits of the pair's spread key that
// place nothing within a shard; a batch merge gives each to one thread.
// Shards share no cache line.
struct alignas(64) PairShard {
  PairSet index;
  std::vector<PendingPair> pending;
};

struct TransitionTable {
  TableLimits limits;
  // Record t (1..transitions) at [t]; [0] unused.
  MappableTable<Transition> records;
  // Cell k (1..uniqueTextMoves) at [k]; [0] unused.
  MappableTable<MoveText> texts;
  std::vector<PairShard> pairs;  // (from, to) to record, given back before the first sort
  HashIndex textCells;  // move text to cell
  SortOrder order = SortOrder::ByNumbers;
  // The records grouped by from-order number, each group in table order;
  // group o is [orderStart[o], orderStart[o + 1]) of byFromOrder.
  MappableTable<int32_t, UnfilledAllocator<int32_t>> byFromOrder;
  MappableTable<int32_t, UnfilledAllocator<int32_t>> orderStart;
};

// The one table of the run.
TransitionTable& Transitions();

// Empties both tables for a run under the given limits.
void PrepareTransitions(TransitionTable& table, const TableLimits& limits = Limits());
void ReleaseTransitions(TransitionTable& table);
// Gives back the pair index once every transition is recorded.
void ReleasePairLookUp(TransitionTable& table);

// Records the move from a to b unless the pair is known; stores the text on
// its first use either way. Skips the search when b was just stored as a
// new position, and clears that flag. On a fault the caller ends the run
// with TransitionFaultText.
TransitionFault RecordTransition(TransitionTable& table, PositionTable& positions, int32_t a, int32_t b,
                                 const MoveText& text);
// The cell of text when it is stored, or 0.
int32_t KnownTextCell(const TransitionTable& table, const MoveText& text);
// The cell of text, stored on its first use; 0 when the table is full.
int32_t MoveTextCell(TransitionTable& table, const MoveText& text);

// A batch merge of transitions, for tables that cannot fill up, over the
// slots of a batch whose position numbers and move-text cells (moves) are
// settled: slot i with a move is the move from numbers[i - 1] to
// numbers[i].
// A slot with a move as the shard of its pair takes it.
struct PairSlot {
  int64_t slot = 0;
  uint64_t key = 0;
};
// The key of the pair (a, b), and the shard it belongs to.
uint64_t PairKey(int32_t a, int32_t b);
std::size_t PairShardOf(const TransitionTable& table, uint64_t key);
// Step one, for each shard s on one thread at a time: the pairs of its
// slots (own, in slot order) are looked up; one not in the table is held
// back in the shard and fresh[i] marks its slot i. A shard's index that
// must grow makes room for batchesToCome more batches of as many pairs.
void LookUpShardPairs(TransitionTable& table, std::span<const int32_t> numbers, std::span<const int32_t> moves,
                      std::span<const PairSlot> own, std::size_t s, std::span<uint8_t> fresh,
                      double batchesToCome);
// Step two numbers the new transitions in slot order, into
// transitionNumbers at their slots, once MakeRoomForTransitions has made
// room for at least so many records. Step three, for shard s: stores its
// held-back pairs under their numbers.
void MakeRoomForTransitions(TransitionTable& table, int64_t transitions);
void SettleShardPairs(TransitionTable& table, std::span<const int32_t> transitionNumbers, std::size_t s);

// A hint: the index cell of the pair (a, b) is fetched from memory early.
void PrefetchPair(const TransitionTable& table, int32_t a, int32_t b);
// Whether there is a transition from a to b; for replays that look up while
// nothing enters.
bool KnownPair(const TransitionTable& table, int32_t a, int32_t b);
// The whole message, limit included.
std::string TransitionFaultText(TransitionFault fault);

// Records (destination, end marker, "*END*") for every transition that
// exists now and whose destination has results, in turn. The destinations
// are found on every core; sharded tables write the new records there too
// and neither read their pair index nor enter them into it, so that it may
// be freed meanwhile: the tables are complete without it. Neither reads the
// position index.
TransitionFault AddEndTransitions(TransitionTable& table, PositionTable& positions);

// Sorts records lo..hi in place in the table's current order. The pair
// index no longer applies afterwards.
void SortTransitions(TransitionTable& table, int32_t lo, int32_t hi);

// The move text of transition record t.
std::string_view MoveTextOf(const TransitionTable& table, const Transition& t);

// Groups records 1..count by their from-order numbers, for MovesLeaving.
// The records are sorted by from, and the moves from one position share
// its order number.
void IndexMovesByOrder(TransitionTable& table, int32_t count);
// The record numbers of the moves leaving the position with order number
// node, in table order, as the last IndexMovesByOrder found them.
struct RecordSpan {
  const int32_t* first = nullptr;
  const int32_t* last = nullptr;
  const int32_t* begin() const { return first; }
  const int32_t* end() const { return last; }
};
RecordSpan MovesLeaving(const TransitionTable& table, int32_t node);
