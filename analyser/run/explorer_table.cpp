#include "run/explorer_table.h"

#include <optional>
#include <string_view>

#include "run/console_window.h"
#include "support/text_utils.h"

namespace {

// Column widths of the number, the move, the games, the four shares and the
// three means; every column after the number keeps a blank before it, so
// that a wider value widens its row instead of touching the one before.
constexpr std::size_t kNumberWidth = 4;
constexpr std::size_t kMoveWidth = 8;
constexpr std::size_t kGamesWidth = 7;
constexpr std::size_t kShareWidth = 6;
constexpr std::size_t kMeanWidth = 5;

std::string Column(const std::string& text, std::size_t width) { return ' ' + RightAligned(text, width); }

std::string Share(int64_t part, int64_t whole) {
  return whole > 0 ? FormatReal(100.0 * static_cast<double>(part) / static_cast<double>(whole), 0, 1) : "";
}

std::string Whole(std::optional<double> value) { return value ? FormatReal(*value, 0, 0) : ""; }

// The candidate of the games that went to position to (0: that ended at the
// position shown, as the end of the line does); 0 when there is none.
int32_t CandidateOf(const Candidates& candidates, int32_t to) {
  for (int32_t v = 1; v <= candidates.count; ++v) {
    const Candidate& c = candidates.entries[v];
    if (to == 0 ? GamesThrough(c) == 0 : c.destination == to) return v;
  }
  return 0;
}

// A move as typed and as shown are compared without check and mate signs,
// and castling with capital O's.
std::string Comparable(std::string_view text) {
  std::string compared;
  for (char c : text) {
    if (c != '+' && c != '#') compared += c;
  }
  if (!compared.empty() && compared.find_first_not_of("0oO-") == std::string::npos) {
    for (char& c : compared) {
      if (c != '-') c = 'O';
    }
  }
  return compared;
}

// Whether typed names the pawn move with a capital file letter ("E4", "Exd5").
bool CapitalPawnFile(const std::string& typed, const std::string& move) {
  return typed.size() == move.size() && !move.empty() && move[0] >= 'a' && move[0] <= 'h' &&
         typed[0] == move[0] - 'a' + 'A' && typed.compare(1, std::string::npos, move, 1) == 0;
}

}  // namespace

ExplorerTable GatherExplorerTable(int32_t position, const Candidates& candidates) {
  ExplorerTable table;
  const std::vector<MoveGames> moves = MovesByGames(position);
  table.total = TotalOf(moves);
  for (const MoveGames& m : moves) {
    const int32_t v = CandidateOf(candidates, m.to);
    if (v != 0) table.rows.push_back(ExplorerRow{v, candidates.entries[v].moveText, m});
  }
  return table;
}

void PrintExplorerHeader() {
  EndLine();
  WriteText(std::string(20, ' ') + "Games by Move");
  EndLine();
  EndLine();
  std::string labels = RightAligned("#", kNumberWidth) + Column("Move", kMoveWidth) + Column("Games", kGamesWidth);
  for (const char* share : {"%", "White%", "Draw%", "Black%"}) labels += Column(share, kShareWidth);
  for (const char* mean : {"Elo", "Perf", "Year"}) labels += Column(mean, kMeanWidth);
  WriteText(labels);
  EndLine();
}

std::string FormatExplorerRow(const std::string& number, const std::string& move, const MoveGames& m,
                              int64_t positionGames) {
  const MoveMeans means = MeansOf(m);
  std::string row = RightAligned(number, kNumberWidth) + Column(move, kMoveWidth);
  row += Column(std::to_string(m.games), kGamesWidth);
  row += Column(Share(m.games, positionGames), kShareWidth);
  row += Column(Share(m.whiteWins, m.games), kShareWidth);
  row += Column(Share(m.draws, m.games), kShareWidth);
  row += Column(Share(m.blackWins, m.games), kShareWidth);
  row += Column(Whole(means.elo), kMeanWidth);
  row += Column(Whole(means.performance), kMeanWidth);
  row += Column(Whole(means.year), kMeanWidth);
  TrimRight(row);
  return row;
}

void PrintExplorerTable(const ExplorerTable& table) {
  for (std::size_t k = 0; k < table.rows.size(); ++k) {
    const ExplorerRow& row = table.rows[k];
    WriteText(FormatExplorerRow(std::to_string(k + 1), row.move, row.games, table.total.games));
    EndLine();
  }
  WriteText(FormatExplorerRow("", "Total", table.total, table.total.games));
  EndLine();
}

int32_t FindTypedMove(const std::string& typed, const std::vector<ExplorerRow>& rows) {
  const std::string wanted = Comparable(typed);
  // A capital is a piece's letter first: "Bxc4" is the bishop's move where
  // there is one, the b-pawn's otherwise.
  for (bool pawnFile : {false, true}) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const std::string move = Comparable(rows[k].move);
      if (pawnFile ? CapitalPawnFile(wanted, move) : wanted == move) return static_cast<int32_t>(k + 1);
    }
  }
  return 0;
}
