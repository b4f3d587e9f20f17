#include "tree/tree_building.h"

#include "games/game_store.h"
#include "games/move_notation.h"
#include "games/move_text.h"
#include "position/position_model.h"
#include "run/run_state.h"
#include "tree/position_table.h"
#include "tree/transition_table.h"

static std::string FaultText(PositionFault fault) { return PositionFaultText(fault); }

// Enters the model's board as reached at ply in game g.
static PositionFault EnterModelPosition(int16_t ply, int32_t g) {
  Board board;
  Model().GetBoard(false, board);
  return EnterPosition(Positions(), board, ply, g);
}

std::string ReplayIntoTables(int32_t g, int16_t plies) {
  RunState& state = State();
  const GameEntry& game = GameAt(g);
  const int16_t n = ExtractMoves(plies, game);
  for (int16_t p = 1; p <= n; ++p) {
    state.resultApplies = false;
    if (p == 1) {
      // The starting position is entered under ply 1, like the position after the first move.
      if (PositionFault fault = EnterModelPosition(1, g); fault != PositionFault::None)
        return FaultText(fault);
      state.previousPosition = state.currentPosition;
    }
    const MoveText& move = ExtractedMove(p);
    if (!ApplyMoveText(Model(), TextOf(move)).played) return "Bad move: " + std::string(TextOf(move));
    if (p == n) {
      state.gameResult = static_cast<uint8_t>(game.result);
      state.resultApplies = true;
    }
    if (PositionFault fault = EnterModelPosition(p, g); fault != PositionFault::None) return FaultText(fault);
    const TransitionFault fault =
        RecordTransition(Transitions(), Positions(), state.previousPosition, state.currentPosition, move);
    if (fault != TransitionFault::None) return TransitionFaultText(fault);
    state.previousPosition = state.currentPosition;
  }
  Model().Reset(true);
  return "";
}

std::string FinishTables() {
  if (PositionFault fault = EnterEndMarker(Positions()); fault != PositionFault::None)
    return FaultText(fault);
  BuildPositionIndex(Positions());
  if (TransitionFault fault = AddEndTransitions(Transitions(), Positions()); fault != TransitionFault::None) {
    return TransitionFaultText(fault);
  }
  Transitions().order = SortOrder::ByNumbers;
  SortTransitions(Transitions(), 1, State().transitions);
  return "";
}
