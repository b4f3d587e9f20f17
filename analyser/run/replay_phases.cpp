#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "games/cut_moves.h"
#include "games/game_store.h"
#include "position/position_model.h"
#include "run/console_window.h"
#include "run/exit_codes.h"
#include "run/incomplete_report.h"
#include "run/progress_bar.h"
#include "run/prompt_helpers.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "run/command_line.h"
#include "support/mapped_blocks.h"
#include "support/memory_requests.h"
#include "support/worker_threads.h"
#include "tree/batch_merge.h"
#include "tree/cycle_detection.h"
#include "tree/game_arrivals.h"
#include "tree/game_replay.h"
#include "tree/looping_games.h"
#include "tree/parallel_replay.h"
#include "tree/position_table.h"
#include "tree/rating_table.h"
#include "tree/transition_table.h"
#include "tree/tree_building.h"
#include "tree/tree_counts.h"
#include "tree/tree_file.h"

void PrepareTables() {
  PreparePositions(Positions());
  PrepareTransitions(Transitions());
  PrepareArrivals(Arrivals(), Games().count, Settings().plies);
}

static void Check(const std::string& reason) {
  if (!reason.empty()) ReportIncomplete(reason);
}

namespace {

// Large mode: a game's moves were cut as it was read, at least plies of
// them where it has them; one they could not be cut of is handed on as a
// fault.
void ReplayView(ReplayWork& work, int32_t g, int16_t plies, GameReplay& out) {
  LeftOutCause cause;
  const int16_t extracted = CutMovesOf(Games().moves, g, work.cells, cause);
  if (extracted < 0) {
    out.played = 0;
    out.extracted = 0;
    out.fault = LeftOutCauseText(cause);
    out.cause = cause;
    return;
  }
  ReplayMoves(work, GameAt(g).result, std::min(extracted, plies), out);
}

// Large mode: a game whose replay failed is left out whole; the games
// kept are numbered again in file order.
bool KeepGame(int32_t g, const GameReplay& out) {
  GameStore& store = Games();
  if (!out.fault.empty()) {
    const GameEntry& game = GameAt(g);
    std::string detail = out.cause == LeftOutCause::BadMove ? out.fault.substr(out.fault.find(':') + 2) : "";
    NoteLeftOut(store.leftOut, LeftOutGame{game.fileNumber, game.line, out.cause, detail});
    return false;
  }
  const int32_t kept = State().gamesProcessed + 1;
  if (kept != g) GameAt(kept) = std::move(GameAt(g));
  return true;
}

// What is left of a merged batch, done while the next one is merged: its
// arrivals are logged.
struct BatchTail {
  std::vector<int64_t> firstSlots;
  ParallelTable<int32_t> numbers;
  std::optional<SideTask> task;
};

BatchTail& PendingTail() {
  static BatchTail tail;
  return tail;
}

void FinishBatchTail() {
  BatchTail& tail = PendingTail();
  if (!tail.task) return;
  tail.task->Join();
  tail.task.reset();
}

// Tables that cannot fill up: the games of a batch that are kept are
// merged together on every thread.
void MergeKeptGames(int32_t first, int32_t count, const std::vector<GameReplay>& out, int threads) {
  static BatchMerge work;
  static std::vector<const GameReplay*> kept;
  static std::vector<int32_t> numbers;
  kept.clear();
  numbers.clear();
  RunState& state = State();
  Progress().Advance(static_cast<uint64_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    if (!KeepGame(first + i, out[i])) continue;
    kept.push_back(&out[i]);
    state.gamesProcessed = state.gamesProcessed + 1;
    numbers.push_back(state.gamesProcessed);
  }
  work.batchesToCome = static_cast<double>(Games().count - (first + count - 1)) / count;
  MergeBatch(Positions(), Transitions(), kept, numbers, threads, work);
  FinishBatchTail();
  BatchTail& tail = PendingTail();
  std::swap(tail.firstSlots, work.firstSlots);
  std::swap(tail.numbers, work.numbers);
  tail.task.emplace([&tail] { LogBatchArrivals(Arrivals(), tail.firstSlots, tail.numbers); });
  if (first == 1) {
    // Room for twice as many new positions and transitions in each batch as
    // the first one met spares the records their moves as they grow; room
    // not used is address space only.
    const int64_t batches = (Games().count + count - 1) / count;
    Positions().records.reserve(static_cast<std::size_t>(2 * Counts().uniquePositions * batches));
    Transitions().records.reserve(static_cast<std::size_t>(2 * Counts().transitions * batches));
  }
}

void ReportLeftOutGames() {
  const LeftOutGames& leftOut = Games().leftOut;
  int64_t total = 0;
  for (int64_t n : leftOut.counts) total += n;
  if (total == 0) return;
  EndLine();
  WriteText(" Games read: " + std::to_string(leftOut.read) + ", left out: " + std::to_string(total));
  EndLine();
  for (int c = 0; c < kLeftOutCauses; ++c) {
    if (leftOut.counts[c] == 0) continue;
    WriteText("   " + std::to_string(leftOut.counts[c]) + " " + LeftOutCauseText(static_cast<LeftOutCause>(c)));
    EndLine();
  }
  for (const LeftOutGame& game : leftOut.first) {
    std::string text = "   game " + std::to_string(game.game) + ", line " + std::to_string(game.line) + ": " +
                       LeftOutCauseText(game.cause);
    if (!game.detail.empty()) text += " " + game.detail;
    WriteText(text);
    EndLine();
  }
}

}  // namespace

void EndWithoutGames(const std::string& message) {
  MarkRunFailed(kExitGamesFileNotLoaded);
  ReportLeftOutGames();
  EndLine();
  WriteText(" " + message);
  EndLine();
  EndLine();
  WriteText(" Program will terminate. Press Enter... ");
  AwaitEnter();
  CloseAndEnd();
}

void EndIfGamesFileChanged() {
  const std::string change = GamesFileChange();
  if (change.empty()) return;
  // What was left out of the bytes read meanwhile is no report of the file.
  Games().leftOut = LeftOutGames{};
  FreeGames();
  EndWithoutGames(change);
}

bool TellIfGamesFileChanged() {
  const std::string change = GamesFileChange();
  if (change.empty()) return false;
  EndLine();
  WriteText(" " + change);
  EndLine();
  return true;
}

void ReplayGames() {
  RunState& state = State();
  EndLine();
  WriteText(" ");
  const int16_t plies = Settings().plies;
  const bool views = Games().mapping.bytes != nullptr;
  auto replay = [plies, views](ReplayWork& work, int32_t g, GameReplay& out) {
    if (views) {
      ReplayView(work, g, plies, out);
    } else {
      ReplayGame(work, GameAt(g), plies, out);
    }
  };
  const bool dots = !Limits().progressBar;
  auto merge = [&state, views, dots](int32_t g, const GameReplay& out) {
    Progress().Advance(1);
    if (views && !KeepGame(g, out)) return std::string();
    const int32_t number = views ? state.gamesProcessed + 1 : g;
    std::string fault = MergeGame(Positions(), Transitions(), out, number);
    if (!fault.empty()) return fault;
    state.gamesProcessed = state.gamesProcessed + 1;
    if (dots && state.gamesProcessed % 10 == 0) {
      WriteText(".");
      FlushConsole();
    }
    return std::string();
  };
  StartPhase("Replay", static_cast<uint64_t>(Games().count), ProgressUnit::Games);
  // The reader's work areas would otherwise stay kept while the tables
  // grow; they go back beside the first batch's replay.
  SideTask releasing(ReleaseKeptBlocks);
  const int threads = ReplayThreads(Games().count);
  std::string stop;
  if (Limits().mergeShards > 1 && views) {
    ReplayAndMergeBatches(Games().count, plies, threads, Positions(), Transitions(), replay,
                          [threads](int32_t first, int32_t count, const std::vector<GameReplay>& out) {
                            MergeKeptGames(first, count, out, threads);
                          });
    FinishBatchTail();
  } else {
    stop = ReplayAndMerge(Games().count, plies, threads, Positions().hash, replay, merge);
  }
  releasing.Join();
  ReleaseCutMoves();
  FinishPhase();
  EndIfGamesFileChanged();
  Check(stop);
  if (views) Games().count = state.gamesProcessed;
  ReportGamesEntered();
}

void ReportGamesEntered() {
  if (Counts().unknownResultsSeen) {
    Beep();
    EndLine();
    WriteText(" Some games had unknown results (*). They were tallied as draws.");
    EndLine();
  }
  EndLine();
  // Every game was left out: there is no tree to analyse.
  if (Games().count == 0) EndWithoutGames("No games to get");
  ReportLeftOutGames();
}

void CompleteTables() { Check(FinishTables()); }

static void WriteSummaryLine(const char* label, int64_t value) {
  WriteText(label);
  WriteInt(value, 5);
  EndLine();
}

void PrintSummary() {
  EndLine();
  WriteSummaryLine(" Number of Games        : ", Games().count);
  if (FilterIsSet(Games().filter)) WriteSummaryLine(" Left Out by Filters    : ", Games().filteredOut);
  WriteSummaryLine(" Total Positions        : ", Counts().uniquePositions);
  WriteSummaryLine(" Total Unique Moves     : ", Counts().uniqueTextMoves);
  // The transitions as the games made them, those cycle handling deleted
  // from an opened tree among them.
  WriteSummaryLine(" Total Move Transitions : ",
                   Counts().transitions + static_cast<int64_t>(Cycles().deleted.size()));
  EndLine();
  WriteText(" Beginning Analysis...");
}

void AnalyseTree() {
  CycleState& cycles = Cycles();
  DetectCycles(cycles, Positions(), Transitions(), Counts().transitions);
  ReportAnalysis();
  // What the heap holds free, the look-up indexes of the replay among it,
  // goes back to the system beside the back-solving, whose tables are
  // blocks mapped on their own: it takes tens of milliseconds on one
  // thread. (Not beside the cycle handling, which may end the run.)
  SideTask returning(ReturnFreedMemory);
  BackSolve(Positions(), Transitions(), Counts().transitions, Settings().minimumGames, Ratings());
}

void ReportAnalysis() {
  CycleState& cycles = Cycles();
  if (cycles.count > 0) ListRepeatingPositions(cycles, Positions());
  if (cycles.aborted) EndProgram(kExitTerminated, true);
  Beep();
  EndLine();
  WriteText(" Analysis complete");
  EndLine();
  EndLine();
  if (!ExportsTree(CommandLine())) WriteText("  At any time, enter H for HELP");
}

void ScanLoopingGames() {
  ScanGamesForLoops(Settings().plies);
  EndIfGamesFileChanged();
}

void ReleaseTables() {
  ReleaseArrivals(Arrivals());
  ReleaseTransitions(Transitions());
  ReleaseRatings(Ratings());
  ReleasePositions(Positions());
  ClearCycleState(Cycles());
  CloseTreeFile();
}
