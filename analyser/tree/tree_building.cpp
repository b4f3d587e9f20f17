#include "tree/tree_building.h"

#include "games/game_store.h"
#include "support/memory_requests.h"
#include "support/worker_threads.h"
#include "tree/game_replay.h"
#include "tree/position_table.h"
#include "tree/transition_table.h"
#include "tree/tree_counts.h"

std::string ReplayIntoTables(int32_t g, int16_t plies) {
  static ReplayWork work;
  static OwnReplay own;
  GameReplay& replay = own.For(plies);
  work.hash = Positions().hash;
  ReplayGame(work, GameAt(g), plies, replay);
  return MergeGame(Positions(), Transitions(), replay, g);
}

std::string FinishTables() {
  if (PositionFault fault = EnterEndMarker(Positions()); fault != PositionFault::None)
    return PositionFaultText(fault);
  // Nothing is looked up by board from here on, nor by pair once the end
  // transitions are in: both indexes go before the sort, and their memory
  // goes back to the system beside it, which takes long on one thread.
  ReleasePositionLookUp(Positions());
  BuildPositionIndex(Positions());
  const TransitionFault fault = AddEndTransitions(Transitions(), Positions());
  if (fault != TransitionFault::None) return TransitionFaultText(fault);
  ReleasePairLookUp(Transitions());
  SideTask returning(ReturnFreedMemory);
  Transitions().order = SortOrder::ByNumbers;
  SortTransitions(Transitions(), 1, Counts().transitions);
  returning.Join();
  return "";
}
