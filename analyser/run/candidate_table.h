#pragma once
// The table of the moves played from the position the browser shows: one row
// per candidate with its counts, result percentages and rating.
#include <array>
#include <cstdint>
#include <string>

constexpr int16_t kMaxCandidates = 15;

struct Candidate {
  int16_t toOrder = 0;      // the browser's next node when chosen
  int16_t destination = 0;  // position number reached by the move
  std::string moveText;
  int16_t whiteWins = 0;
  int16_t draws = 0;
  int16_t blackWins = 0;
  int16_t occurrences = 0;
  int16_t firstGame = 0;
  double rating = 0.0;
};

struct Candidates {
  std::array<Candidate, kMaxCandidates + 1> entries;  // 1 to count; 0 unused
  int16_t count = 0;
};

void PrintCandidateHeader();
// The moves of the position with order number node, in table order. A 16th
// candidate ends the run through the processing-incomplete report.
void GatherCandidates(int16_t node, Candidates& list);
// Row v of the table, without its line end.
std::string FormatCandidateRow(int v, const Candidate& c);
void PrintCandidateRow(int v, const Candidate& c);
// The rating as shown: width 7, two decimals, empty when it reads "77.".
std::string RatingText(double rating);
// A count as the table shows it (an unsigned 16-bit number), right-aligned
// in width characters (0: no padding).
std::string CountText(int16_t value, int width);

// The White, draw and Black percentages of the games through a candidate.
struct ResultShares {
  double white = 0.0;
  double drawn = 0.0;
  double black = 0.0;
};
ResultShares SharesOf(const Candidate& c);
// Total games through the candidate; 0 marks the end of a line.
int32_t GamesThrough(const Candidate& c);
