#pragma once
// The table of the moves played from the position the browser shows: one row
// per candidate with its counts, result percentages and rating.
#include <cstdint>
#include <string>
#include <vector>

constexpr int16_t kMaxCandidates = 15;

struct Candidate {
  int32_t toOrder = 0;      // the browser's next node when chosen
  int32_t destination = 0;  // position number reached by the move
  std::string moveText;
  int64_t whiteWins = 0;
  int64_t draws = 0;
  int64_t blackWins = 0;
  int64_t occurrences = 0;
  int32_t firstGame = 0;
  double rating = 0.0;
};

struct Candidates {
  std::vector<Candidate> entries;  // 1 to count; 0 unused
  int32_t count = 0;
};

void PrintCandidateHeader();
// The moves of the position with order number node, in table order. A
// candidate beyond the limits (the 16th in the default mode) ends the run
// through the processing-incomplete report.
void GatherCandidates(int32_t node, Candidates& list);
// Row v of the table, without its line end.
std::string FormatCandidateRow(int v, const Candidate& c);
void PrintCandidateRow(int v, const Candidate& c);
// The rating as shown: two decimals, right-aligned in width characters (0:
// no padding), empty when it reads "77.".
std::string RatingText(double rating, int width);
// A count as the table shows it (in the default mode an unsigned 16-bit
// number), right-aligned in width characters (0: no padding); a wider
// number takes the room it needs.
std::string CountText(int64_t value, int width);

// The White, draw and Black percentages of the games through a candidate.
struct ResultShares {
  double white = 0.0;
  double drawn = 0.0;
  double black = 0.0;
};
ResultShares SharesOf(const Candidate& c);
// Total games through the candidate; 0 marks the end of a line.
int64_t GamesThrough(const Candidate& c);
