#include "tree/cycle_detection.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "support/error_reports.h"
#include "support/file_services.h"
#include "support/report_sink.h"
#include "support/text_utils.h"
#include "tree/bucket_sort.h"
#include "tree/parallel_ranges.h"

CycleState& Cycles() {
  static CycleState state;
  return state;
}

void ClearCycleState(CycleState& state) { state = CycleState{}; }

namespace {

// Work areas are accounted at 9 bytes an entry, whatever their records take.
constexpr int64_t kEntryBytes = 9;
constexpr int kStallLimit = 100;
// Sweeps that look for positions from which no repetition can be reached.
constexpr int kMaySweeps = 16;
constexpr int64_t kDeletedKey = std::numeric_limits<int64_t>::max();

// A set of integers within a range fixed at creation; values outside the
// range are never members. The end number of deleted transitions is kept
// apart, so that the range spans position numbers alone.
struct MemberSet {
  int32_t low = 0;
  std::vector<uint8_t> bytes;
  bool deleted = false;

  MemberSet(int32_t lowest, int32_t highest) : low(lowest) {
    if (highest >= lowest) bytes.assign(static_cast<std::size_t>(highest) - lowest + 1, 0);
  }
  void Add(int32_t v) {
    if (v == kDeleted) {
      deleted = true;
    } else {
      bytes[static_cast<std::size_t>(v - low)] = 255;
    }
  }
  bool Contains(int32_t v) const {
    if (v == kDeleted) return deleted;
    return v >= low && static_cast<std::size_t>(v - low) < bytes.size() && bytes[v - low] != 0;
  }
};

// Widens [low, high] to hold v; the end number of deleted transitions
// stays outside every range.
void Widen(int32_t& low, int32_t& high, int32_t v) {
  if (v == kDeleted) return;
  low = std::min(low, v);
  high = std::max(high, v);
}

struct EdgePair {
  int32_t from;
  int32_t to;
};

struct NodeEntry {
  int32_t next;  // the node that follows in its chain; 0 = none
};

struct WorkEdge {
  int64_t key;
  int32_t from;
  int32_t to;
  uint8_t flag;
};

// The chains built so far: for each node the first node of its chain
// (through a path that is shortened as it is followed) and, for a first
// node, the last one.
struct Chains {
  std::vector<int32_t> head;
  std::vector<int32_t> tail;
};

// The work areas of one attempt.
struct WorkAreas {
  int nodeCount = 0;  // P + 2
  int64_t edgeCapacity = 0;
  std::vector<NodeEntry> nodes;
  std::vector<WorkEdge> work;
  Chains chains;
};

enum class Outcome { Success, Aborted, Stuck };

constexpr const char* kRestartText = "\n One or more games with repeated moves--restarting Analysis\n";

int64_t EdgeCapacity(int64_t transitions) { return (transitions * 131 + 65) / 130 + 15; }

void CheckArea(const TableLimits& limits, int64_t bytes) {
  if (bytes > limits.areaMax) Terminate("FError(AU_No_Work_Mem);");
}

// The sizes of the work areas of an attempt, held against the limits
// whatever the attempt then obtains.
void CheckWorkAreas(const TableLimits& limits, int positions, int transitions) {
  const int64_t nodeBytes = (positions + 2) * kEntryBytes;
  const int64_t edgeBytes = EdgeCapacity(transitions) * kEntryBytes;
  if (nodeBytes > limits.areaWarning || edgeBytes > limits.areaWarning) {
    Reports().Text("\nWarning(AU_Most_Mem_Alloc,BASize,BCSize,DRSize,DCSize);\n");
  }
  CheckArea(limits, nodeBytes);
  CheckArea(limits, edgeBytes);
}

WorkAreas ObtainWorkAreas(int positions, int transitions) {
  WorkAreas areas;
  areas.nodeCount = positions + 2;
  areas.edgeCapacity = EdgeCapacity(transitions);
  areas.nodes.assign(areas.nodeCount, NodeEntry{0});
  areas.work.assign(areas.edgeCapacity, WorkEdge{0, 0, 0, 0});
  areas.chains.head.resize(areas.nodeCount);
  areas.chains.tail.resize(areas.nodeCount);
  for (int v = 0; v < areas.nodeCount; ++v) areas.chains.head[v] = areas.chains.tail[v] = v;
  return areas;
}

void AddToCycleList(CycleState& state, const TableLimits& limits, int32_t entry) {
  const int32_t most = limits.wideCounts ? std::numeric_limits<int32_t>::max() : 32767;
  if (state.count < most) ++state.count;
  if (state.count <= limits.cycleList) {
    state.list.resize(std::max<std::size_t>(state.list.size(), state.count));
    state.list[state.count - 1] = entry;
  }
}

void MarkDeleted(Transition& t) {
  t.from = kDeleted;
  t.to = kDeleted;
}

// The deleted transitions as they were, in one order whatever the threads.
bool ByNumbers(const Transition& a, const Transition& b) { return a.from != b.from ? a.from < b.from : a.to < b.to; }

// The transitions of the table as one attempt's cycle analysis sees them:
// sorted by from-position, with deletions marked in place. A scan from the
// first record stops at a from above the one sought, and so at the first
// deleted record; blockStart and firstDeleted give the same records
// without scanning from the start every time.
struct TransitionScan {
  MappableTable<Transition>& records;
  MappableTable<Transition>& deleted;  // what Delete took out, as it was
  int count;
  ParallelTable<int> blockStart;  // first record with from >= x, for x = 0..P+1
  int firstDeleted;

  // The records are sorted by from, so the first with from >= x is where
  // from passes x; each record sets the x its from passes.
  TransitionScan(MappableTable<Transition>& table, MappableTable<Transition>& taken, int n, int positions)
      : records(table), deleted(taken), count(n), blockStart(positions + 3), firstDeleted(n + 1) {
    const int32_t beyond = positions + 2;
    const auto fromAt = [&](int64_t t) { return t > n ? beyond : std::clamp(records[t].from, 0, beyond); };
    ForEachRange(1, n + 2, [&](int64_t first, int64_t last) {
      for (int64_t t = first; t < last; ++t) {
        for (int32_t x = t == 1 ? 0 : fromAt(t - 1) + 1; x <= fromAt(t); ++x) blockStart[x] = static_cast<int>(t);
      }
    });
  }
  // Records [first, last) with from equal to x that the scan reaches.
  int First(int x) const {
    return x >= 0 && x < static_cast<int>(blockStart.size()) - 1 ? blockStart[x] : count + 1;
  }
  int Last(int x) const {
    const int end = x >= 0 && x < static_cast<int>(blockStart.size()) - 1 ? blockStart[x + 1] : count + 1;
    return std::min(end, firstDeleted);
  }
  void Delete(int t) {
    if (records[t].from != kDeleted) deleted.push_back(records[t]);
    MarkDeleted(records[t]);
    firstDeleted = std::min(firstDeleted, t);
  }
};

// Breadth-first search for a way from t back to t; records the positions of
// the repetition and deletes the transition that closes it.
void SearchRepetition(CycleState& state, const TableLimits& limits, TransitionScan& scan, int32_t t,
                      int32_t endMarker) {
  std::vector<EdgePair> queue;
  queue.reserve(kSearchQueueSize);
  queue.push_back({0, t});
  bool lastLeadsToT = false;
  for (std::size_t taken = 0;; ++taken) {
    const int32_t x = taken < queue.size() ? queue[taken].to : 0;
    bool hadTransition = false;
    for (int i = scan.First(x); i < scan.Last(x); ++i) {
      const Transition& tr = scan.records[i];
      hadTransition = true;
      if (tr.to < endMarker && queue.size() < kSearchQueueSize) {
        queue.push_back({x, tr.to});
        lastLeadsToT = tr.to == t;
      }
    }
    if (queue.size() >= kSearchQueueSize || lastLeadsToT || !hadTransition) break;
  }
  while (queue.size() > 1 && queue.back().to != t) queue.pop_back();
  if (queue.size() == 1) return;

  int32_t lowest = queue[1].from;
  int32_t highest = queue[1].from;
  for (std::size_t q = 1; q < queue.size(); ++q) {
    lowest = std::min(lowest, queue[q].from);
    highest = std::max(highest, queue[q].from);
  }
  MemberSet froms(lowest, highest);
  for (std::size_t q = 1; q < queue.size(); ++q) froms.Add(queue[q].from);
  for (std::size_t q = 1; q < queue.size(); ++q) {
    if (froms.Contains(queue[q].to)) AddToCycleList(state, limits, queue[q].to);
  }
  AddToCycleList(state, limits, 0);

  const int32_t y = queue.back().from;
  for (int i = scan.First(y); i < scan.Last(y); ++i) {
    if (scan.records[i].to == t) scan.Delete(i);
  }
}

// The positions from which a repetition may be reached. A position that
// leads only to positions that cannot, or nowhere, cannot; since most
// transitions climb the position numbers, sweeps down the numbers find
// nearly all such positions at once, and each later sweep looks only at
// those still left. The threads take blocks of positions in turn, from the
// highest down, and each sees what the others cleared whenever it looks: a
// position wrongly left marked costs only a search, so the walk below is
// the same whatever it sees.
ParallelTable<uint8_t> MayRepeat(const TransitionScan& scan, int32_t endMarker) {
  ParallelTable<uint8_t> may = FilledTable<uint8_t>(static_cast<std::size_t>(endMarker) + 1, 1);
  may[endMarker] = 0;
  const auto leadsOn = [&](int32_t v) {
    for (int i = scan.First(v); i < scan.First(v + 1); ++i) {
      const int32_t to = scan.records[i].to;
      if (scan.records[i].from == v && to < endMarker &&
          std::atomic_ref<uint8_t>(may[to]).load(std::memory_order_relaxed) != 0)
        return true;
    }
    return false;
  };
  const auto clear = [&](int32_t v) { std::atomic_ref<uint8_t>(may[v]).store(0, std::memory_order_relaxed); };
  ForEachBlock(1, endMarker, true, [&](int64_t first, int64_t last) {
    for (auto v = static_cast<int32_t>(last - 1); v >= first; --v) {
      if (!leadsOn(v)) clear(v);
    }
  });
  ForEachBlock(1, endMarker, true, [&](int64_t first, int64_t last) {
    std::vector<int32_t> left;  // in descending order
    for (auto v = static_cast<int32_t>(last - 1); v >= first; --v) {
      if (std::atomic_ref<uint8_t>(may[v]).load(std::memory_order_relaxed) != 0) left.push_back(v);
    }
    for (int sweep = 1; sweep < kMaySweeps; ++sweep) {
      const std::size_t before = left.size();
      std::erase_if(left, [&](int32_t v) {
        if (leadsOn(v)) return false;
        clear(v);
        return true;
      });
      if (left.size() == before) break;
    }
  });
  return may;
}

// The transitions between positions from which a repetition may be
// reached, as the walk below takes them: the positions by their place in
// nodes (in order of their numbers), and each one's moves, in record order,
// at [first[n], first[n + 1]) of moves. Few positions may reach a
// repetition: a graph of them alone lies in a core's cache.
struct MayRepeatGraph {
  struct Move {
    int record;
    int32_t to;  // place in nodes
  };
  std::vector<int32_t> nodes;
  std::vector<int64_t> first;
  std::vector<Move> moves;
};

MayRepeatGraph GraphOfMayRepeat(const TransitionScan& scan, const ParallelTable<uint8_t>& may, int32_t endMarker) {
  MayRepeatGraph graph;
  graph.nodes = KeptInOrder<int32_t>(
      1, endMarker, [&](int64_t v) { return may[v] != 0; }, [](int64_t v) { return static_cast<int32_t>(v); });
  const auto placeOf = [&](int32_t v) {
    return static_cast<int32_t>(std::lower_bound(graph.nodes.begin(), graph.nodes.end(), v) - graph.nodes.begin());
  };
  // What the walk follows: a move of the position's own, not deleted, to a
  // position that may reach a repetition.
  const auto followed = [&](int32_t v, int i) {
    const int32_t to = scan.records[i].to;
    return scan.records[i].from == v && to < endMarker && may[to] != 0;
  };
  const auto n = static_cast<int64_t>(graph.nodes.size());
  // Each position's moves are far from the others' in the tables: even a
  // few thousand positions are taken on every core.
  constexpr int64_t kNodesPerThread = 256;
  const auto eachNode = [&](const auto& body) {
    ForEachRange(
        0, n,
        [&](int64_t lo, int64_t hi) {
          for (int64_t k = lo; k < hi; ++k) body(k, graph.nodes[k]);
        },
        kNodesPerThread);
  };
  graph.first.assign(static_cast<std::size_t>(n) + 1, 0);
  eachNode([&](int64_t k, int32_t v) {
    for (int i = scan.First(v); i < scan.First(v + 1); ++i) graph.first[k + 1] += followed(v, i) ? 1 : 0;
  });
  for (int64_t k = 0; k < n; ++k) graph.first[k + 1] += graph.first[k];
  graph.moves.resize(static_cast<std::size_t>(graph.first[n]));
  eachNode([&](int64_t k, int32_t v) {
    int64_t at = graph.first[k];
    for (int i = scan.First(v); i < scan.First(v + 1); ++i) {
      if (followed(v, i)) graph.moves[at++] = {i, placeOf(scan.records[i].to)};
    }
  });
  return graph;
}

// Breaks every repetition at once: a depth-first walk of the transitions
// from each position in turn deletes each transition that leads back to a
// position on the walk's path, and lists the path from there as one
// repetition. Each transition is looked at once. The walk does not enter
// positions from which no repetition can be reached: it would delete
// nothing there, and the positions it does enter see the same walk. True
// when it broke any.
bool BreakEveryRepetition(CycleState& state, const TableLimits& limits, TransitionScan& scan, int32_t endMarker) {
  const MayRepeatGraph graph = GraphOfMayRepeat(scan, MayRepeat(scan, endMarker), endMarker);
  bool broke = false;
  enum : uint8_t { Unseen, OnPath, Done };
  std::vector<uint8_t> mark(graph.nodes.size(), Unseen);
  struct Step {
    int32_t node;  // place in the graph's nodes
    int64_t next;  // the move to look at next
  };
  std::vector<Step> path;
  for (int32_t root = 0; root < static_cast<int32_t>(graph.nodes.size()); ++root) {
    if (mark[root] != Unseen) continue;
    mark[root] = OnPath;
    path.push_back({root, graph.first[root]});
    while (!path.empty()) {
      Step& step = path.back();
      if (step.next == graph.first[step.node + 1]) {
        mark[step.node] = Done;
        path.pop_back();
        continue;
      }
      const MayRepeatGraph::Move move = graph.moves[step.next++];
      if (mark[move.to] == OnPath) {
        std::size_t from = path.size();
        while (path[from - 1].node != move.to) --from;
        for (std::size_t p = from - 1; p < path.size(); ++p) AddToCycleList(state, limits, graph.nodes[path[p].node]);
        AddToCycleList(state, limits, 0);
        scan.Delete(move.record);
        broke = true;
      } else if (mark[move.to] == Unseen) {
        mark[move.to] = OnPath;
        path.push_back({move.to, graph.first[move.to]});
      }
    }
  }
  return broke;
}

// Deletes every transition into a position that has no way on, except
// those into the end-marker position. Whether a position leads on is
// settled for all of them before any transition is deleted.
void DeleteDeadEnds(TransitionScan& scan, int32_t endMarker) {
  const auto positions = static_cast<int64_t>(scan.blockStart.size()) - 3;
  ParallelTable<uint8_t> leadsOn = FilledTable<uint8_t>(static_cast<std::size_t>(positions) + 2, 0);
  ForEachRange(1, positions + 2, [&](int64_t first, int64_t last) {
    for (int64_t v = first; v < last; ++v) {
      for (int i = scan.First(static_cast<int32_t>(v)); i < scan.First(static_cast<int32_t>(v + 1)); ++i) {
        if (scan.records[i].from == v) leadsOn[v] = 1;
      }
    }
  });
  std::mutex taking;
  ForEachRange(1, scan.count + 1, [&](int64_t first, int64_t last) {
    int lowest = scan.count + 1;
    std::vector<Transition> taken;
    for (int64_t i = first; i < last; ++i) {
      const int32_t to = scan.records[i].to;
      if (to == kDeleted || to == endMarker) continue;
      if (to >= 1 && to <= positions + 1 && leadsOn[to] != 0) continue;
      taken.push_back(scan.records[i]);
      MarkDeleted(scan.records[i]);
      lowest = std::min(lowest, static_cast<int>(i));
    }
    LowerTo(scan.firstDeleted, lowest);
    const std::lock_guard<std::mutex> hold(taking);
    for (const Transition& t : taken) scan.deleted.push_back(t);
  });
}

// By to, then by from: edges that tie are equal in every field, so any
// sort gives the order of the table's own quicksort.
void SortWork(WorkAreas& areas, int remaining) {
  BucketSort(
      areas.work.data(), static_cast<std::size_t>(remaining), static_cast<std::size_t>(areas.nodeCount),
      [](const WorkEdge& e) { return static_cast<std::size_t>(e.to); },
      [](const WorkEdge& a, const WorkEdge& b) { return static_cast<uint32_t>(a.from) < static_cast<uint32_t>(b.from); });
}

// Sorting by key after some keys were set to kDeletedKey and the others
// to their places: the others keep their order and the deleted go last,
// so that moving the others up is the same.
void DropDeleted(WorkAreas& areas, int& remaining, int deleted) {
  std::stable_partition(areas.work.begin(), areas.work.begin() + remaining,
                        [](const WorkEdge& e) { return e.key != kDeletedKey; });
  remaining -= deleted;
}

int32_t FirstOfChain(Chains& chains, int32_t node) {
  int32_t first = node;
  while (chains.head[first] != first) first = chains.head[first];
  while (chains.head[node] != first) node = std::exchange(chains.head[node], first);
  return first;
}

// The last node of the chain that holds node.
int32_t EndOfChain(WorkAreas& areas, int32_t node) { return areas.chains.tail[FirstOfChain(areas.chains, node)]; }

// Hangs the chain that begins with first behind end, the last node of another.
void Append(WorkAreas& areas, int32_t end, int32_t first) {
  areas.nodes[end].next = first;
  const int32_t joined = FirstOfChain(areas.chains, end);
  areas.chains.head[first] = joined;
  areas.chains.tail[joined] = areas.chains.tail[first];
}

// Walks the positions in turn and hands add each virtual edge: to the end
// node from every position that leads nowhere, from the start node to
// every position nothing leads to. False, after the report, when they do
// not fit beside the n transitions.
template <class LeadsOn, class IsReached, class Add>
bool AddVirtualEdges(CycleState& state, int n, int32_t positions, const LeadsOn& leadsOn, const IsReached& isReached,
                     const Add& add) {
  const int64_t capacity = EdgeCapacity(n);
  const int32_t endNode = static_cast<int32_t>(positions + 1);
  int added = 0;
  for (int32_t v = 1; v <= positions; ++v) {
    if (!leadsOn(v)) add(v, endNode, added++);
    if (!isReached(v)) add(0, v, added++);
    if (n + added > capacity - 2) {
      Reports().Text("\nTerminating error:\nRepeating games reached max : " + ZeroPad(static_cast<int16_t>(added), 3) +
                    "\n");
      state.aborted = true;
      return false;
    }
  }
  return true;
}

// Writes the order number of every position into the index and into both
// ends of every transition.
template <class Order>
void WriteOrders(const Order& order, PositionTable& positionTable, TransitionTable& transitions, int n) {
  const int32_t positions = static_cast<int32_t>(positionTable.index.size() - 1);
  ForEachRange(1, positions + 1, [&](int64_t first, int64_t last) {
    for (int64_t k = first; k < last; ++k) positionTable.index[k].order = order[k];
  });
  ForEachRange(1, n + 1, [&](int64_t first, int64_t last) {
    for (int64_t t = first; t < last; ++t) {
      Transition& tr = transitions.records[t];
      tr.fromOrder = order[tr.from];
      tr.toOrder = order[tr.to];
    }
  });
}

// One pass of chain building; returns the number of edges consumed or
// dropped as duplicates.
int ChainPass(WorkAreas& areas, int& remaining) {
  for (int q = 0; q < remaining; ++q) {
    WorkEdge& e = areas.work[q];
    e.flag = 0;
  }
  SortWork(areas, remaining);
  for (int q = 1; q < remaining; ++q) {
    if (areas.work[q].to == areas.work[q - 1].to) {
      areas.work[q].flag = 1;
      areas.work[q - 1].flag = 1;
    }
  }
  int consumed = 0;
  for (int q = 0; q < remaining; ++q) {
    WorkEdge& e = areas.work[q];
    e.key = q;
    const int32_t end = EndOfChain(areas, e.from);
    if (e.flag != 0) {
      e.from = end;
    } else if (EndOfChain(areas, e.to) != end) {
      // The only edge left into to: to, with what hangs from it, follows.
      // (A to whose own chain holds from would close a loop of chains; it
      // stays and the attempt stalls.)
      Append(areas, end, e.to);
      e.key = kDeletedKey;
      ++consumed;
    }
  }
  if (consumed > 0) DropDeleted(areas, remaining, consumed);
  Reports().Advance(static_cast<uint64_t>(consumed));
  int duplicates = 0;
  for (int q = 1; q < remaining; ++q) {
    if (areas.work[q].to == areas.work[q - 1].to && areas.work[q].from == areas.work[q - 1].from) {
      areas.work[q].key = kDeletedKey;
      ++duplicates;
    }
  }
  if (duplicates > 0) DropDeleted(areas, remaining, duplicates);
  return consumed + duplicates;
}

// The order numbers of the nodes along the chain from the start node.
std::vector<int32_t> NumberChain(const WorkAreas& areas) {
  std::vector<int32_t> order(areas.nodeCount, 0);
  int32_t node = 0;
  int32_t number = 0;
  for (int step = 0; step < areas.nodeCount; ++step) {
    order[node] = number++;
    if (areas.nodes[node].next == 0) break;
    node = areas.nodes[node].next;
  }
  return order;
}

// Runs when a chain attempt is stuck: one search through every position
// that still has several incoming edges left, then the dead ends.
void SearchRepetitions(CycleState& state, const TableLimits& limits, const WorkAreas& areas, int remaining,
                       TransitionTable& transitions, int n, int32_t positions) {
  TransitionScan scan(transitions.records, state.deleted, n, positions);
  int32_t previous = -1;
  for (int q = 0; q < remaining; ++q) {
    const int32_t t = areas.work[q].to;
    if (t == previous) continue;
    previous = t;
    if (t < positions) SearchRepetition(state, limits, scan, t, positions);
  }
  DeleteDeadEnds(scan, positions);
}

// Lines the positions up by building chains, whose state a stuck attempt
// searches for the repetitions.
Outcome RunChainAttempt(CycleState& state, PositionTable& positionTable, TransitionTable& transitions, int n) {
  const int32_t positions = static_cast<int32_t>(positionTable.index.size() - 1);
  WorkAreas areas = ObtainWorkAreas(positions, n);
  for (int t = 1; t <= n; ++t)
    areas.work[t - 1] = {0, transitions.records[t].from, transitions.records[t].to, 0};

  int32_t fromLow = kDeleted, fromHigh = 0, toLow = kDeleted, toHigh = 0;
  for (int e = 0; e < n; ++e) {
    Widen(fromLow, fromHigh, areas.work[e].from);
    Widen(toLow, toHigh, areas.work[e].to);
  }
  MemberSet outgoing(fromLow, fromHigh);
  MemberSet incoming(toLow, toHigh);
  for (int e = 0; e < n; ++e) {
    outgoing.Add(areas.work[e].from);
    incoming.Add(areas.work[e].to);
  }
  int added = 0;
  const bool fit = AddVirtualEdges(
      state, n, positions, [&](int32_t v) { return outgoing.Contains(v); },
      [&](int32_t v) { return incoming.Contains(v); },
      [&](int32_t from, int32_t to, int slot) {
        areas.work[n + slot] = {0, from, to, 0};
        added = slot + 1;
      });
  if (!fit) return Outcome::Aborted;
  const int edges = n + added;
  int remaining = edges;
  int stalls = 0;
  bool stalledLast = false;
  // Each edge a pass consumes places one more position in a chain.
  Reports().StartPhase("Analysis", static_cast<uint64_t>(positions) + 1, ProgressUnit::Positions);
  while (remaining > 0) {
    if (ChainPass(areas, remaining) > 0) {
      stalledLast = false;
      continue;
    }
    // A stall can still bring up the ends of chains that make duplicates
    // for the next pass; a second stall in a row repeats the first exactly,
    // and so would every pass after it until the count ran out.
    if (++stalls > kStallLimit || stalledLast) {
      Reports().FinishPhase();
      SearchRepetitions(state, positionTable.limits, areas, remaining, transitions, n, positions);
      return Outcome::Stuck;
    }
    stalledLast = true;
  }
  Reports().FinishPhase();
  WriteOrders(NumberChain(areas), positionTable, transitions, n);
  return Outcome::Success;
}

// Lines the positions up as one walk of the transitions would: it goes up
// the position numbers, which most transitions already climb, and numbers
// each position it finds with every position that leads to it numbered;
// a position it passed while something still led to it is numbered as soon
// as that is done, depth first from the last freed. So a position is
// numbered at the step of the highest number among itself and all that
// lead to it, and each step numbers its positions in an order of its own:
// the steps are found, counted and then numbered on every core. Positions
// on or behind a repetition are never numbered; then every repetition is
// broken at once.
Outcome RunOrderingAttempt(CycleState& state, PositionTable& positionTable, TransitionTable& transitions, int n) {
  const int32_t positions = static_cast<int32_t>(positionTable.index.size() - 1);
  const auto& records = transitions.records;
  TransitionScan scan(transitions.records, state.deleted, n, positions);
  // The passes below read where the transitions lead and nothing else, so
  // they read it from a table of that alone.
  ParallelTable<int32_t> tos(static_cast<std::size_t>(n) + 1);
  ForEachRange(1, n + 1, [&](int64_t first, int64_t last) {
    for (int64_t t = first; t < last; ++t) tos[t] = records[t].to;
  });
  const auto forEachMove = [&](int32_t v, const auto& body) {
    for (int i = scan.blockStart[v]; i < scan.blockStart[v + 1]; ++i) body(tos[i]);
  };
  ParallelTable<uint8_t> reached = FilledTable<uint8_t>(static_cast<std::size_t>(positions) + 2, 0);
  ForEachRange(1, positions + 1, [&](int64_t first, int64_t last) {
    for (auto v = static_cast<int32_t>(first); v < last; ++v) {
      forEachMove(v, [&](int32_t to) { std::atomic_ref<uint8_t>(reached[to]).store(1, std::memory_order_relaxed); });
    }
  });
  // The virtual edges are only counted, on every core: the walk that adds
  // them one by one runs where they do not fit, to tell when they stopped.
  const auto leadsOn = [&](int32_t v) { return scan.First(v) < scan.First(v + 1); };
  const auto isReached = [&](int32_t v) { return reached[v] != 0; };
  std::atomic<int64_t> virtualEdges{0};
  ForEachRange(1, positions + 1, [&](int64_t first, int64_t last) {
    int64_t edges = 0;
    for (auto v = static_cast<int32_t>(first); v < last; ++v) edges += int{!leadsOn(v)} + int{!isReached(v)};
    virtualEdges += edges;
  });
  if (n + virtualEdges > EdgeCapacity(n) - 2 &&
      !AddVirtualEdges(state, n, positions, leadsOn, isReached, [](int32_t, int32_t, int) {}))
    return Outcome::Aborted;

  Reports().StartPhase("Analysis", static_cast<uint64_t>(positions) + 1, ProgressUnit::Positions);
  // The step of each position: raised from its own number along every
  // transition that goes down the numbers, and on from there.
  ParallelTable<int32_t> stepOf(static_cast<std::size_t>(positions) + 1);
  ForEachRange(0, positions + 1, [&](int64_t first, int64_t last) {
    for (int64_t v = first; v < last; ++v) stepOf[v] = static_cast<int32_t>(v);
  });
  const auto stepAt = [&](int32_t v) { return std::atomic_ref<int32_t>(stepOf[v]).load(std::memory_order_relaxed); };
  ForEachBlock(1, positions + 1, true, [&](int64_t first, int64_t last) {
    std::vector<std::pair<int32_t, int32_t>> raises;  // position, step it is to have at least
    for (auto v = static_cast<int32_t>(last - 1); v >= first; --v) {
      forEachMove(v, [&](int32_t to) {
        if (to < v) raises.push_back({to, stepAt(v)});
      });
      while (!raises.empty()) {
        // Named copies: the lambda below captures step, which clang refuses for a structured binding.
        const int32_t w = raises.back().first;
        const int32_t step = raises.back().second;
        raises.pop_back();
        if (!RaiseTo(stepOf[w], step)) continue;
        forEachMove(w, [&](int32_t to) {
          if (stepAt(to) < step) raises.push_back({to, step});
        });
      }
    }
  });
  // How many positions each step numbers, and for each position how many
  // of those leading to it the same step numbers.
  ParallelTable<int32_t> stepSize = FilledTable<int32_t>(static_cast<std::size_t>(positions) + 1, 0);
  ParallelTable<int32_t> waiting = FilledTable<int32_t>(static_cast<std::size_t>(positions) + 1, 0);
  ForEachBlock(1, positions + 1, false, [&](int64_t first, int64_t last) {
    // Positions in a row often share a step: their count is added at once.
    int32_t step = 0;
    int32_t run = 0;
    const auto addRun = [&] {
      if (run > 0) std::atomic_ref<int32_t>(stepSize[step]).fetch_add(run, std::memory_order_relaxed);
    };
    for (auto v = static_cast<int32_t>(first); v < last; ++v) {
      if (stepOf[v] != step) {
        addRun();
        step = stepOf[v];
        run = 0;
      }
      ++run;
      forEachMove(v, [&](int32_t to) {
        if (stepOf[to] == step) std::atomic_ref<int32_t>(waiting[to]).fetch_add(1, std::memory_order_relaxed);
      });
    }
    addRun();
  });
  // Positions numbered before each step.
  const int32_t inSteps = SumsBefore(stepSize.data(), static_cast<int64_t>(stepSize.size()));
  const auto sizeOf = [&](int32_t s) { return (s == positions ? inSteps : stepSize[s + 1]) - stepSize[s]; };

  ParallelTable<int32_t> order = FilledTable<int32_t>(static_cast<std::size_t>(positions) + 2, 0);
  std::atomic<int64_t> numbered = 0;
  // A step holds whatever a transposition into an opening raised: a block
  // that numbers one of the largest is started first.
  const auto numbers = [&](int64_t first, int64_t last) {
    int64_t work = last - first;
    for (auto s = static_cast<int32_t>(first); s < last; ++s) work += stepOf[s] == s ? sizeOf(s) : 0;
    return work;
  };
  ForEachBlockByWork(1, positions + 1, numbers, [&](int64_t first, int64_t last) {
    std::vector<int32_t> freed;
    int64_t count = 0;
    for (auto s = static_cast<int32_t>(first); s < last; ++s) {
      if (stepOf[s] != s || waiting[s] != 0) continue;
      int32_t next = stepSize[s] + 1;
      const auto numberFrom = [&](int32_t v) {
        order[v] = next++;
        forEachMove(v, [&](int32_t to) {
          if (stepOf[to] == s && --waiting[to] == 0) freed.push_back(to);
        });
      };
      numberFrom(s);
      while (!freed.empty()) {
        const int32_t w = freed.back();
        freed.pop_back();
        numberFrom(w);
      }
      count += next - 1 - stepSize[s];
    }
    numbered += count;
    Reports().Advance(static_cast<uint64_t>(last - first));
  });
  Reports().FinishPhase();
  // What is left unnumbered lies on a repetition or behind one.
  if (numbered < positions) {
    BreakEveryRepetition(state, positionTable.limits, scan, positions);
    DeleteDeadEnds(scan, positions);
    return Outcome::Stuck;
  }
  order[positions + 1] = positions + 1;
  WriteOrders(order, positionTable, transitions, n);
  return Outcome::Success;
}

void AnnounceRestart(const TableLimits& limits, int attempt) {
  ReportSink& report = Reports();
  report.Alert();
  report.Text(kRestartText);
  if (attempt <= 2 || attempt > limits.boundedSearches) return;
  report.Text("\n");
  report.Pause(" Press enter to try again...");
  report.Text("\n Alternative: close window, restart & run loop detection, eg., '24,5 L'\n");
}

// The restart after a stuck attempt: the table is sorted by numbers but for
// the deletions, which only marked records, so moving the others up, in
// their order, sorts it; count drops the deleted.
void Restart(CycleState& state, const TableLimits& limits, int attempt, TransitionTable& transitions, int32_t& count) {
  ++state.restarts;
  AnnounceRestart(limits, attempt);
  transitions.order = SortOrder::ByNumbers;
  count = static_cast<int32_t>(DropInPlace(transitions.records.data() + 1, count,
                                            [](const Transition& t) { return t.from == kDeleted; }));
}

}  // namespace

void DetectCycles(CycleState& state, PositionTable& positions, TransitionTable& transitions, int32_t& count) {
  const TableLimits& limits = positions.limits;
  const auto nodes = static_cast<int32_t>(positions.index.size()) - 1;
  int attempt = 1;
  // Beyond the default table of transitions the first stuck attempt would
  // break every repetition at once; breaking them before it saves the
  // walk of an attempt bound to be stuck.
  if (count > kDefaultLimits.transitions) {
    TransitionScan scan(transitions.records, state.deleted, count, nodes);
    if (BreakEveryRepetition(state, limits, scan, nodes)) {
      DeleteDeadEnds(scan, nodes);
      Restart(state, limits, attempt++, transitions, count);
    }
  }
  for (; attempt <= kMaxAttempts; ++attempt) {
    CheckWorkAreas(limits, nodes, count);
    // Only the bounded searches read the chains a stuck attempt leaves;
    // beyond the default mode's table of transitions there is no run of it
    // to agree with, and every repetition is broken at once.
    const bool searchChains = attempt <= limits.boundedSearches && count <= kDefaultLimits.transitions;
    const Outcome outcome = searchChains ? RunChainAttempt(state, positions, transitions, count)
                                         : RunOrderingAttempt(state, positions, transitions, count);
    if (outcome != Outcome::Stuck) break;
    Restart(state, limits, attempt, transitions, count);
  }
  std::sort(state.deleted.begin(), state.deleted.end(), ByNumbers);
}

void RetellRestarts(const CycleState& state) {
  for (int32_t k = 0; k < state.restarts; ++k) {
    Reports().Alert();
    Reports().Text(kRestartText);
  }
}
