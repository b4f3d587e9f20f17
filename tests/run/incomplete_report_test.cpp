/*
 * Runs ReportIncomplete against made-up counters and compares the whole console text and the exit
 * code with what is expected. SetCounters fills the program's global state, RunReport then feeds
 * scripted answers to the report and captures what it prints, and Head builds the part that the
 * tests share. RunReport sets the game count back to zero, so SetCounters has to run before every
 * report, not once per test.
 */
#include "run/incomplete_report.h"

#include <gtest/gtest.h>

#include "../console_capture.h"
#include "games/game_store.h"
#include "run/run_state.h"
#include "tree/position_table.h"
#include "run/exit_codes.h"
#include "tree/tree_counts.h"

namespace {

struct Report {
  int exitCode;
  std::string output;
};

Report RunReport(const std::string& answers, const std::string& reason) {
  ConsoleCapture console(answers);
  const int code = console.Run([&] { ReportIncomplete(reason); });
  Games().count = 0;  // nothing was loaded
  return {code, console.Output()};
}

// Resets the run state and the tree counts whole, but of the settings only the plies. The fixed 17
// and 9 are repeated as literal text in kHead, so they must be changed together.
void SetCounters(int16_t processed, int16_t games, int16_t plies, int16_t transitions) {
  State() = RunState{};
  Counts() = TreeCounts{};
  State().gamesProcessed = processed;
  Counts().uniquePositions = 17;
  Counts().transitions = transitions;
  Counts().uniqueTextMoves = 9;
  Settings().plies = plies;
  Games().count = games;
  PreparePositions(Positions());
  // Gives the slot listing one figure that is not zero: slot 3 shows up as the fourth of sixteen
  // numbers, "0 0 0 12 0 ...".
  Positions().slots[3].fill = 12;
}

const char* const kHead =
    "\a\n Processing Incomplete\n\n"
    " Games processed:    %d\n Unique positions:   17\n Position ties:      %d\n Unique text moves:  9\n\n"
    " %s\n\n Diagnostics? y/n > ";

std::string Head(int processed, int transitions, const char* reason) {
  char text[512];
  std::snprintf(text, sizeof text, kHead, processed, transitions, reason);
  return text;
}

TEST(ReportIncomplete, NoDiagnosticsEndsAtOnce) {
  for (const char* answer : {"n\n", "\n", "q\n", ""}) {  // "" : end of input
    SetCounters(36, 200, 24, 120);
    const Report report = RunReport(answer, "Bad move: Kxe9");
    EXPECT_EQ(report.exitCode, kExitIncomplete);
    // End of input ends the prompt's line, which the echo of an answer ends otherwise.
    const std::string lineEnd = *answer == '\0' ? "\n" : "";
    EXPECT_EQ(report.output, Head(36, 120, "Bad move: Kxe9") + lineEnd) << answer;
  }
}

TEST(ReportIncomplete, BadMoveAdviceNamesTheNextGame) {
  // The "y" asks for the diagnostics and the empty line answers "Press Enter". With 36 games
  // processed the advice must point at game 37.
  SetCounters(36, 200, 24, 120);
  const Report report = RunReport("y\n\n", "Bad move: Kxe9");
  EXPECT_EQ(report.exitCode, kExitIncomplete);
  EXPECT_EQ(report.output,
            Head(36, 120, "Bad move: Kxe9") +
                "\n Slots:  0 0 0 12 0 0 0 0 0 0 0 0 0 0 0 0\n\n"
                "\n If a bad move was encountered, check the input file at about the 37th\n"
                " game. Perhaps it has an illegal move. Chess reader, Lintorb can be used to\n"
                " select a game by number. In the case of annotations, rerun using Option \"r\"\n"
                " (eg) > 24,5 r (PLANEX.exe can also be used to remove annotations).\n"
                "\n The program will terminate. Press Enter... ");
}

TEST(ReportIncomplete, FullTableAdviceSuggestsDepths) {
  struct Case {
    int16_t processed, games, plies, transitions;
    const char* depths;
  };
  // 412/1000*24 = 9.888; 455/597*24 = 18.29; 50/100*3 = 1.5 rounds up to 2.
  const Case cases[] = {
      {412, 1000, 24, 6500, " 9 or 10"}, {455, 597, 24, 6501, "17 or 18"}, {50, 100, 3, 6500, " 1 or  2"}};
  // The expected depths are the rounded result and the one below it, padded to two characters:
  // 9.888 rounds to 10 and gives " 9 or 10", 18.29 gives "17 or 18". The advice counts one game
  // fewer than the head does, so 412 processed reads as 411.
  for (const Case& c : cases) {
    SetCounters(c.processed, c.games, c.plies, c.transitions);
    const Report report = RunReport("y\n\n", "Too many Position ties. Limit is 6500");
    const std::string advice = " " + std::to_string(c.processed - 1) +
                               " games have been processed at a depth of " + std::to_string(c.plies) +
                               ".\n There are " + std::to_string(c.games) +
                               " total games. Try setting plies to a depth of " + c.depths + "\n";
    // A full table points to the mode without fixed tables.
    std::string head = Head(c.processed, c.transitions, "Too many Position ties. Limit is 6500");
    // The search finds the second of the two line breaks before the question, so the hint lands
    // directly under the reason and the blank line stays below it.
    head.insert(head.rfind("\n Diagnostics"),
                " For collections of this size, run quarnel --large: it has no fixed tables.\n");
    EXPECT_EQ(report.output, head +
                                 "\n Slots:  0 0 0 12 0 0 0 0 0 0 0 0 0 0 0 0\n\n" + advice +
                                 "\n The program will terminate. Press Enter... ")
        << c.processed;
  }
}

}  // namespace
