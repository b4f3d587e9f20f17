/*
 * Ends a run that stopped early: it prints the counts reached and the reason, then offers
 * diagnostics. Those show the fill of the position slots and one of two pieces of advice, a
 * smaller depth or a game to check. The figures are read from the shared run state and tables,
 * which must still hold what the run left when ReportIncomplete is called.
 */
#include "run/incomplete_report.h"

#include "games/game_store.h"
#include "run/console_window.h"
#include "run/exit_codes.h"
#include "run/prompt_helpers.h"
#include "run/run_state.h"
#include "support/text_utils.h"
#include "tree/position_table.h"
#include "tree/transition_table.h"
#include "tree/tree_counts.h"

static void WriteCounter(const char* label, long value) {
  WriteText(label);
  WriteInt(value);
  EndLine();
}

static void AdviseSmallerDepth(const RunState& state) {
  const int16_t plies = Settings().plies;
  const int32_t games = Games().count;
  WriteText(" ");
  WriteInt(state.gamesProcessed - 1);
  WriteText(" games have been processed at a depth of ");
  WriteInt(plies);
  WriteText(".");
  EndLine();
  // Scales the depth by the share of games processed: 3000 of 10000 at 40 plies gives 0.3 * 40 =
  // 12, so 11 or 12 is proposed. The cast keeps the division from being done in integers, which
  // would give 0 here.
  const double depth = static_cast<double>(state.gamesProcessed) / games * plies;
  WriteText(" There are ");
  WriteInt(games);
  WriteText(" total games. Try setting plies to a depth of ");
  WriteReal(depth - 1, 2, 0);
  WriteText(" or ");
  WriteReal(depth, 2, 0);
  EndLine();
}

static void AdviseCheckingGame(const RunState& state) {
  EndLine();
  WriteText(" If a bad move was encountered, check the input file at about the ");
  WriteInt(state.gamesProcessed + 1);
  WriteText("th");
  EndLine();
  WriteText(" game. Perhaps it has an illegal move. Chess reader, Lintorb can be used to");
  EndLine();
  WriteText(" select a game by number. In the case of annotations, rerun using Option \"r\"");
  EndLine();
  WriteText(" (eg) > 24,5 r (PLANEX.exe can also be used to remove annotations).");
  EndLine();
}

void ReportIncomplete(const std::string& reason) {
  // Set before the first question, so that closed input there ends the run with kExitIncomplete
  // too.
  MarkRunFailed(kExitIncomplete);
  const RunState& state = State();
  Beep();
  EndLine();
  WriteText(" Processing Incomplete");
  EndLine();
  EndLine();
  WriteCounter(" Games processed:    ", state.gamesProcessed);
  WriteCounter(" Unique positions:   ", Counts().uniquePositions);
  WriteCounter(" Position ties:      ", Counts().transitions);
  WriteCounter(" Unique text moves:  ", Counts().uniqueTextMoves);
  EndLine();
  std::string text = reason;
  CutTo(text, kShortStringMax);
  WriteText(" " + text);
  EndLine();
  // Any other reason is a table of the default mode that is full.
  if (!reason.starts_with("Bad move")) {
    WriteText(" For collections of this size, run quarnel --large: it has no fixed tables.");
    EndLine();
  }
  EndLine();
  WriteText(" Diagnostics? y/n > ");
  FlushConsole();
  // A run answered from the command line has no one to ask: it takes the
  // answer of Enter, no.
  if (!PausesWait()) {
    EndLine();
    CloseAndEnd();
  }
  if (!AskYesNo()) CloseAndEnd();

  EndLine();
  WriteText(" Slots: ");
  for (const PositionSlot& slot : Positions().slots) {
    WriteText(" ");
    WriteInt(slot.fill);
  }
  EndLine();
  EndLine();
  // A full transition table is answered with a smaller depth; every other stop, another full table
  // included, gets the number of the game to look at.
  if (Counts().transitions >= Transitions().limits.transitions) {
    AdviseSmallerDepth(state);
  } else {
    AdviseCheckingGame(state);
  }
  EndLine();
  WriteText(" The program will terminate. Press Enter... ");
  FlushConsole();
  AwaitEnter();
  CloseAndEnd();
}
