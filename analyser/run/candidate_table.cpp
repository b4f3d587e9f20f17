/*
 * Joins three tables into the list of moves that leave a node, and formats that list as rows of
 * fixed columns. The transition gives the move and the position it reaches; that position's number
 * then finds the occurrences, the path tallies and the rating. The figures therefore belong to the
 * position reached, and two moves that lead to the same position show the same ones.
 */
#include "run/candidate_table.h"

#include <cmath>
#include <cstdio>

#include "run/console_window.h"
#include "run/incomplete_report.h"
#include "run/run_state.h"
#include "support/text_utils.h"
#include "tree/position_table.h"
#include "tree/rating_table.h"
#include "tree/transition_table.h"

void PrintCandidateHeader() {
  EndLine();
  WriteText(std::string(20, ' ') + "Total Possible Paths");
  EndLine();
  EndLine();
  WriteText(std::string(14, ' ') + " Total  White       Black");
  EndLine();
  WriteText(std::string(14, ' ') + "Boards  Wins  Draws  Wins    W %   D %   B %    Rate");
  EndLine();
}

void GatherCandidates(int32_t node, Candidates& list) {
  TransitionTable& transitions = Transitions();
  PositionTable& positions = Positions();
  const RatingTable& ratings = Ratings();
  list.count = 0;
  // Drops the rows of an earlier call but keeps the unused entry 0, so that the entry added next
  // has the index list.count.
  list.entries.resize(1);
  for (int32_t t : MovesLeaving(transitions, node)) {
    const Transition& transition = transitions.records[t];
    // Tested before the entry is added, so the list does not grow beyond the limit.
    if (list.count == positions.limits.candidates) ReportIncomplete("Too many candidates");
    const PositionRecord& reached = LocateRecord(positions, transition.to);
    ++list.count;
    Candidate& c = list.entries.emplace_back();
    c.toOrder = transition.toOrder;
    c.destination = transition.to;
    c.moveText = MoveTextOf(transitions, transition);
    const PathTally& paths = ratings.paths[transition.to];
    c.whiteWins = paths.whiteWins;
    c.draws = paths.draws;
    c.blackWins = paths.blackWins;
    c.occurrences = reached.occurrences;
    c.firstGame = reached.firstGame;
    c.rating = ratings.entries[transition.to].rating;
  }
}

int64_t GamesThrough(const Candidate& c) { return c.whiteWins + c.draws + c.blackWins; }

std::string RatingText(double rating, int width) {
  std::string text = FormatReal(rating, width, 2);
  // The test reads the rounded text: 76.996 becomes "77.00" and gives an empty string, without
  // padding.
  return text.find("77.") == std::string::npos ? text : std::string();
}

std::string CountText(int64_t value, int width) { return CountText(Positions().limits, value, width); }

// Black's share is what the other two leave of 100: tallies of 2, 1 and 1 give 50, 25 and 100 - 75
// = 25. The absolute value keeps a tiny negative remainder from rounding out of the result. With
// no games, all three shares stay 0.
ResultShares SharesOf(const Candidate& c) {
  // The total is formed wide: saturated tallies of 32767 each would wrap in
  // 16 bits and give percentages far beyond 100.
  const double total = static_cast<double>(GamesThrough(c));
  ResultShares shares;
  if (total > 0) {
    shares.white = static_cast<double>(c.whiteWins) / total * 100.0;
    shares.drawn = static_cast<double>(c.draws) / total * 100.0;
    shares.black = std::fabs(100.0 - (shares.white + shares.drawn));
  }
  return shares;
}

// The widths are minimums. When every part fits, a row has 66 characters, or 59 when the rating is
// left blank.
std::string FormatCandidateRow(int v, const Candidate& c) {
  const auto [white, drawn, black] = SharesOf(c);
  std::string row = RightAligned(std::to_string(v), 4);
  row += ' ' + RightAligned(c.moveText, 8);
  row += ' ' + CountText(c.occurrences, 5);
  row += ' ' + CountText(c.whiteWins, 6);
  // Draws and Black wins have no blank of their own before them: each keeps
  // one in its six characters, so that a count as wide as its column widens
  // the row instead of touching the count before it.
  row += ' ' + CountText(c.draws, 5) + ' ' + CountText(c.blackWins, 5);
  row += "   " + FormatReal(white, 5, 1);
  row += ' ' + FormatReal(drawn, 5, 1);
  row += ' ' + FormatReal(black, 5, 1);
  row += ' ' + RatingText(c.rating, 7);
  return row;
}

void PrintCandidateRow(int v, const Candidate& c) {
  WriteText(FormatCandidateRow(v, c));
  EndLine();
}
