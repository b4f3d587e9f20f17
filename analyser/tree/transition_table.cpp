#include "tree/transition_table.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "support/byte_words.h"
#include "tree/hash_cells.h"
#include "tree/parallel_ranges.h"
#include "tree/tree_counts.h"

TransitionTable& Transitions() {
  static TransitionTable table;
  return table;
}

namespace {

constexpr std::size_t kFirstCells = 1024;

uint64_t Spread(uint64_t x) {
  x ^= x >> 31;
  x *= 0x9e3779b97f4a7c15ULL;
  x ^= x >> 29;
  return x;
}

// The check of a key: the low half of its spread, which PairShardOf leaves
// alone; it places the key in its index.
uint32_t CheckOf(uint64_t key) { return static_cast<uint32_t>(Spread(key)); }

template <class Index>
void ClearIndex(Index& index) {
  index.cells.assign(kFirstCells, {});
  index.used = 0;
}

// The first record number under key that same accepts (the record it
// names holds key), or 0.
template <class Same>
int32_t Find(const HashIndex& index, uint64_t key, const Same& same) {
  const std::size_t size = index.cells.size();
  const uint32_t check = CheckOf(key);
  for (std::size_t i = HomeCell(check, size); index.cells[i].number != 0; i = NextCell(i, size)) {
    if (index.cells[i].check == check && same(index.cells[i].number)) return index.cells[i].number;
  }
  return 0;
}

void Place(HashIndex& index, IndexCell cell) {
  const std::size_t size = index.cells.size();
  std::size_t i = HomeCell(cell.check, size);
  while (index.cells[i].number != 0) i = NextCell(i, size);
  index.cells[i] = cell;
}

// Adds number under key and grows the index once it is full.
void Insert(HashIndex& index, uint64_t key, int32_t number) {
  Place(index, IndexCell{CheckOf(key), number});
  if (!IndexFull(++index.used, index.cells.size())) return;
  HashIndex grown;
  grown.used = index.used;
  grown.cells.assign(GrownSize(index.cells.size()), IndexCell{});
  for (const IndexCell& cell : index.cells) {
    if (cell.number != 0) Place(grown, cell);
  }
  index = std::move(grown);
}

bool Contains(const PairSet& set, uint64_t key) {
  const std::size_t size = set.cells.size();
  for (std::size_t i = HomeCell(CheckOf(key), size); set.cells[i] != 0; i = NextCell(i, size)) {
    if (set.cells[i] == key) return true;
  }
  return false;
}

void PlaceKey(std::vector<uint64_t>& cells, uint64_t key) {
  const std::size_t size = cells.size();
  std::size_t i = HomeCell(CheckOf(key), size);
  while (cells[i] != 0) i = NextCell(i, size);
  cells[i] = key;
}

// Grows the set once it would be full with used keys, for about expected
// more as well.
void Reserve(PairSet& set, std::size_t used, std::size_t expected) {
  if (!IndexFull(used, set.cells.size())) return;
  std::vector<uint64_t> grown(GrownSizeFor(used, expected, set.cells.size()), 0);
  for (uint64_t held : set.cells) {
    if (held != 0) PlaceKey(grown, held);
  }
  set.cells = std::move(grown);
}

// Adds a key the set does not hold and grows the set once it is full.
void Add(PairSet& set, uint64_t key) {
  PlaceKey(set.cells, key);
  Reserve(set, ++set.used, 0);
}

}  // namespace

uint64_t PairKey(int32_t a, int32_t b) {
  return static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
}

// The shard of a pair: bits of its spread key above the 32 that place it
// within the shard's index.
std::size_t PairShardOf(const TransitionTable& table, uint64_t key) {
  return (Spread(key) >> 40) & (table.pairs.size() - 1);
}

namespace {

PairSet& PairIndex(TransitionTable& table, uint64_t key) { return table.pairs[PairShardOf(table, key)].index; }

uint64_t TextKey(const MoveText& text) {
  static_assert(sizeof text.chars == sizeof(uint64_t));
  return FirstBytes(LoadWord(text.chars), text.length) ^ static_cast<uint64_t>(text.length) << 56;
}

}  // namespace

int32_t KnownTextCell(const TransitionTable& table, const MoveText& text) {
  // Texts of one length share a key only where their characters are the
  // same: the stored text's length and key decide, without a comparison
  // of strings for every ply.
  const uint64_t key = TextKey(text);
  return Find(table.textCells, key, [&](int32_t cell) {
    const MoveText& held = table.texts[cell];
    return held.length == text.length && TextKey(held) == key;
  });
}

int32_t MoveTextCell(TransitionTable& table, const MoveText& text) {
  int32_t& used = Counts().uniqueTextMoves;
  const uint64_t key = TextKey(text);
  const int32_t known = KnownTextCell(table, text);
  if (known != 0) return known;
  if (used >= table.limits.moveTexts) return 0;
  used = used + 1;
  table.texts.push_back(text);
  Insert(table.textCells, key, used);
  return used;
}

void PrepareTransitions(TransitionTable& table, const TableLimits& limits) {
  table.limits = limits;
  // A table with a fixed capacity is obtained whole, as it always was; one
  // without grows with its records.
  const bool fixed = limits.transitions != kNoLimit;
  table.records.assign(fixed ? static_cast<std::size_t>(limits.transitions) + 1 : 1, Transition{});
  table.texts.assign(1, MoveText{});
  table.pairs.assign(static_cast<std::size_t>(limits.mergeShards), PairShard{});
  for (PairShard& shard : table.pairs) ClearIndex(shard.index);
  ClearIndex(table.textCells);
  table.order = SortOrder::ByNumbers;
  table.byFromOrder.clear();
  table.orderStart.clear();
}

void ReleaseTransitions(TransitionTable& table) { table = TransitionTable{}; }

void ReleasePairLookUp(TransitionTable& table) { FreeShards(table.pairs); }

TransitionFault RecordTransition(TransitionTable& table, PositionTable& positions, int32_t a, int32_t b,
                                 const MoveText& text) {
  const int32_t move = MoveTextCell(table, text);
  if (move == 0) return TransitionFault::TooManyTexts;
  const bool intoNewPosition = positions.newPosition;
  positions.newPosition = false;
  int32_t& count = Counts().transitions;
  const uint64_t key = PairKey(a, b);
  if (intoNewPosition) {
    // Nothing can lead into a position stored just now: no search needed.
    count = count + 1;
    if (count > table.limits.transitions) return TransitionFault::TooManyNew;
  } else {
    if (Contains(PairIndex(table, key), key)) return TransitionFault::None;
    if (count >= table.limits.transitions) return TransitionFault::TooManyKnown;
    count = count + 1;
  }
  table.records.resize(std::max<std::size_t>(table.records.size(), count + 1));
  table.records[count] = Transition{a, b, 0, 0, move};
  Add(PairIndex(table, key), key);
  return TransitionFault::None;
}

bool KnownPair(const TransitionTable& table, int32_t a, int32_t b) {
  const uint64_t key = PairKey(a, b);
  return Contains(table.pairs[PairShardOf(table, key)].index, key);
}

void PrefetchPair(const TransitionTable& table, int32_t a, int32_t b) {
  const uint64_t key = PairKey(a, b);
  const PairSet& index = table.pairs[PairShardOf(table, key)].index;
  __builtin_prefetch(&index.cells[HomeCell(CheckOf(key), index.cells.size())]);
}

void LookUpShardPairs(TransitionTable& table, std::span<const int32_t> numbers, std::span<const int32_t> moves,
                      std::span<const PairSlot> own, std::size_t s, std::span<uint8_t> fresh,
                      double batchesToCome) {
  PairShard& shard = table.pairs[s];
  shard.pending.clear();
  const std::size_t count = own.size();
  // Most of the pairs are new: the index grows before them, not among them,
  // and once for the batches to come.
  Reserve(shard.index, shard.index.used + count + 1,
          static_cast<std::size_t>(static_cast<double>(count) * batchesToCome));
  // The index cells ahead are asked for from memory while this one is read.
  constexpr std::size_t kCellsAhead = 12;
  for (std::size_t k = 0; k < count; ++k) {
    if (k + kCellsAhead < count) {
      __builtin_prefetch(&shard.index.cells[HomeCell(CheckOf(own[k + kCellsAhead].key), shard.index.cells.size())]);
    }
    const auto [i, key] = own[k];
    if (Contains(shard.index, key)) continue;
    shard.pending.push_back(PendingPair{numbers[i - 1], numbers[i], moves[i], i});
    Add(shard.index, key);
    fresh[i] = 1;
  }
}

void MakeRoomForTransitions(TransitionTable& table, int64_t transitions) {
  GrowOnPopulatedPages(table.records, std::max<std::size_t>(table.records.size(), static_cast<std::size_t>(transitions) + 1));
}

void SettleShardPairs(TransitionTable& table, std::span<const int32_t> transitionNumbers, std::size_t s) {
  for (const PendingPair& p : table.pairs[s].pending) {
    table.records[transitionNumbers[p.firstSlot]] = Transition{p.from, p.to, 0, 0, p.move};
  }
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

namespace {

// The destinations with results of the transitions 1..existing, each once,
// in order of the first transition into it: the order in which recording
// (destination, end marker) for every transition in turn meets them new.
std::vector<int32_t> EndDestinations(const TransitionTable& table, PositionTable& positions, int32_t existing) {
  // The first transition into each position, found on every core.
  ParallelTable<int32_t> firstInto = FilledTable<int32_t>(static_cast<std::size_t>(Counts().uniquePositions) + 1, 0);
  ForEachRange(1, int64_t{existing} + 1, [&](int64_t lo, int64_t hi) {
    for (int64_t t = lo; t < hi; ++t) {
      std::atomic_ref<int32_t> first(firstInto[table.records[t].to]);
      int32_t seen = first.load(std::memory_order_relaxed);
      while ((seen == 0 || seen > t) && !first.compare_exchange_weak(seen, static_cast<int32_t>(t))) {
      }
    }
  });
  auto endsAt = [&](int64_t t) {
    const int32_t destination = table.records[t].to;
    if (firstInto[destination] != t) return false;
    const PositionRecord& record = LocateRecord(positions, destination);
    const TableLimits& limits = positions.limits;
    return LoadCount(limits, record.whiteWins) + LoadCount(limits, record.draws) + LoadCount(limits, record.blackWins) > 0;
  };
  return KeptInOrder<int32_t>(1, int64_t{existing} + 1, endsAt, [&](int64_t t) { return table.records[t].to; });
}

}  // namespace

TransitionFault AddEndTransitions(TransitionTable& table, PositionTable& positions) {
  const MoveText end = MakeMoveText("*END*");
  const std::vector<int32_t> destinations = EndDestinations(table, positions, Counts().transitions);
  if (table.limits.mergeShards <= 1) {
    for (int32_t destination : destinations) {
      TransitionFault fault = RecordTransition(table, positions, destination, positions.endMarker, end);
      if (fault != TransitionFault::None) return fault;
    }
    return TransitionFault::None;
  }
  // Sharded tables cannot fill up, and every pair into the end marker is
  // new: the records are written on every core, and the pair index, which
  // nothing asks about them, is not read (it may be being freed).
  const int32_t move = MoveTextCell(table, end);
  const int32_t existing = Counts().transitions;
  const auto count = static_cast<int64_t>(destinations.size());
  MakeRoomForTransitions(table, existing + count);
  ForEachRange(0, count, [&](int64_t lo, int64_t hi) {
    for (int64_t k = lo; k < hi; ++k) {
      table.records[existing + 1 + k] = Transition{destinations[k], positions.endMarker, 0, 0, move};
    }
  });
  Counts().transitions = static_cast<int32_t>(existing + count);
  positions.newPosition = false;
  return TransitionFault::None;
}

std::string_view MoveTextOf(const TransitionTable& table, const Transition& t) {
  return TextOf(table.texts[t.move]);
}

// All moves from a position share its order number and the records are
// sorted by from, so each group is one run of the table: the runs are
// measured, summed up and copied on every core.
void IndexMovesByOrder(TransitionTable& table, int32_t count) {
  const auto& records = table.records;
  const auto orderAt = [&](int64_t t) { return records[t].fromOrder; };
  const auto startsRun = [&](int64_t t) { return orderAt(t) >= 0 && (t == 1 || orderAt(t - 1) != orderAt(t)); };
  int32_t highest = 0;
  ForEachRange(1, count + 1, [&](int64_t first, int64_t last) {
    int32_t most = 0;
    for (int64_t t = first; t < last; ++t) most = std::max(most, orderAt(t));
    RaiseTo(highest, most);
  });
  // Each run's length at its order number, then the sums before each.
  table.orderStart = FilledTable<int32_t>(static_cast<std::size_t>(highest) + 2, 0);
  ForEachRange(1, count + 1, [&](int64_t first, int64_t last) {
    for (int64_t t = first; t < last; ++t) {
      if (!startsRun(t)) continue;
      int64_t end = t + 1;
      while (end <= count && orderAt(end) == orderAt(t)) ++end;
      table.orderStart[orderAt(t)] = static_cast<int32_t>(end - t);
    }
  });
  const int32_t grouped = SumsBefore(table.orderStart.data(), static_cast<int64_t>(table.orderStart.size()));
  table.byFromOrder.resize(grouped);
  ForEachRange(1, count + 1, [&](int64_t first, int64_t last) {
    for (int64_t t = first; t < last; ++t) {
      if (!startsRun(t)) continue;
      int32_t* slot = table.byFromOrder.data() + table.orderStart[orderAt(t)];
      for (int64_t r = t; r <= count && orderAt(r) == orderAt(t); ++r) *slot++ = static_cast<int32_t>(r);
    }
  });
}

RecordSpan MovesLeaving(const TransitionTable& table, int32_t node) {
  if (node < 0 || static_cast<std::size_t>(node) + 1 >= table.orderStart.size()) return {};
  const int32_t first = table.orderStart[node];
  const int32_t last = table.orderStart[node + 1];
  // A tree file cut while open reads as zeros: never a span past the table.
  if (first < 0 || last < first || static_cast<std::size_t>(last) > table.byFromOrder.size()) return {};
  const int32_t* base = table.byFromOrder.data();
  return {base + first, base + last};
}
