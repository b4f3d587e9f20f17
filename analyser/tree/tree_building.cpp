#include "tree/tree_building.h"

#include "games/game_store.h"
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
  // transitions are in. Freeing an index takes tens of milliseconds, most
  // of it on few threads: the position index goes beside the end
  // transitions, and so does the pair index of sharded tables, whose end
  // transitions do without it; the other is freed once they are in.
  const bool sharded = Transitions().limits.mergeShards > 1;
  SideTask releasing([sharded] {
    ReleasePositionLookUp(Positions());
    if (sharded) ReleasePairLookUp(Transitions());
  });
  BuildPositionIndex(Positions());
  const TransitionFault fault = AddEndTransitions(Transitions(), Positions());
  releasing.Join();
  if (fault != TransitionFault::None) return TransitionFaultText(fault);
  if (!sharded) ReleasePairLookUp(Transitions());
  Transitions().order = SortOrder::ByNumbers;
  SortTransitions(Transitions(), 1, Counts().transitions);
  return "";
}
