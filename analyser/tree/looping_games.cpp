/*
 * Prints the cycle list, and separately scans the stored games for positions that recur within a
 * game. The scan takes one game at a time: its move section is copied and cleaned, split at blanks
 * and played on the shared model, which leaves a code and a board per ply in ScanWork. These are
 * then compared pair by pair. The comparison also reads move texts from that model, so it has to
 * run before the next game is replayed.
 */
#include "tree/looping_games.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "games/annotation_removal.h"
#include "games/game_store.h"
#include "games/move_notation.h"
#include "support/report_sink.h"
#include "support/text_utils.h"

void ListRepeatingPositions(CycleState& state, PositionTable& positions) {
  ReportSink& report = Reports();
  report.Text("\n Repeating moves/Looping games:\n");
  if (state.count > positions.limits.cycleList) state.count = positions.limits.cycleList;
  for (int i = 1; i <= state.count; ++i) {
    // Separators count as entries too, and the break comes before entry 15, so the first line
    // holds 14.
    if (i % 15 == 0) report.Text("\n");
    const int32_t entry = state.list[i - 1];
    report.Text(entry == 0 ? "/" : "#" + std::to_string(LocateRecord(positions, entry).firstGame) + " ");
  }
  report.Text("\n");
}

static bool IsDigitOrDot(char c) { return c == '.' || IsDigit(c); }

// Castling written with zeros, behind a move number or alone.
static std::string ZeroCastlingText(const std::string& token) {
  const std::size_t castling = token.find("0-0");
  if (castling != std::string::npos) return token.substr(castling);
  const std::size_t dot = token.find('.');
  std::string part = dot == std::string::npos ? token : token.substr(dot + 1);
  CutTo(part, 8);
  if (part == "000") return "0-0-0";
  if (part == "00") return "0-0";
  // A bare move number that ends in 0, such as "10", also gets here and holds no move.
  if (std::all_of(part.begin(), part.end(), IsDigit)) return "";
  return part;
}

std::string ScanMoveText(const std::string& token) {
  if (token.empty()) return "";
  if (!IsDigitOrDot(token.front())) return token;
  // Castling with a sign after it (0-0+) is castling all the same.
  if (token.back() == '0' || token.find("0-0") != std::string::npos) return ZeroCastlingText(token);
  // "12.Nf3" gives "Nf3"; "12." gives an empty text, which the replay skips.
  const auto move = std::find_if_not(token.begin(), token.end(), IsDigitOrDot);
  return std::string(move, token.end());
}

// The move section of game g, as one line without annotations.
static void CopyMoveSection(ScanWork& work, const GameEntry& game) {
  const std::size_t start = std::min<std::size_t>(game.moveStart, game.text.size());
  const std::size_t length = std::min<std::size_t>(game.moveLength, game.text.size() - start);
  if (length <= kScanCopySize - 1) {
    work.moveCopy.assign(game.text, start, length);
  } else {
    // The cut may fall inside a move, so the text is taken back to its last blank; half a move
    // would be reported as a bad one.
    work.moveCopy.assign(game.text, start, kScanCopySize - 1);
    const std::size_t blank = work.moveCopy.rfind(' ');
    if (blank != std::string::npos) work.moveCopy.resize(blank);
  }
  // The replay splits at blanks only, so a carriage return would otherwise stay attached to a
  // move.
  std::replace(work.moveCopy.begin(), work.moveCopy.end(), '\r', ' ');
  if (work.moveCopy.find_first_of("${([") != std::string::npos) StripAnnotations(work.moveCopy);
}

bool ReplayForScan(ScanWork& work, int g) {
  CopyMoveSection(work, GameWithText(g));
  PositionModel& model = Model();
  model.Reset(true);
  // The boards area bounds the plies a game is compared over.
  const int limit = std::min<int>(work.plyLimit, kScanBoards);
  const std::string& copy = work.moveCopy;
  int i = 0;
  std::size_t at = 0;
  while (i < limit && at < copy.size()) {
    std::size_t end = copy.find(' ', at);
    if (end == std::string::npos) end = copy.size();
    const std::string token = copy.substr(at, end - at);
    at = end + 1;
    const std::string move = ScanMoveText(token);
    // Move numbers standing alone do not advance i, which counts half-moves only.
    if (move.empty()) continue;
    ++i;
    if (!ApplyMoveText(model, move).played) {
      std::string shown = token;
      CutTo(shown, 8);
      // Half-move 3 is shown as "2." and half-move 4 as "2...".
      work.errorText = "Bad move: (" + std::to_string((i + 1) / 2) + (i % 2 != 0 ? "." : "...") + shown + ")";
      return false;
    }
    work.codes[i] = model.PositionCode();
    model.GetBoard(true, work.boards[i]);
  }
  work.plies = static_cast<int16_t>(i);
  return true;
}

// Compares every pair of plies and names the earlier one. A position reached after plies 4, 8 and
// 12 gives three lines: "2b" twice, for 8 and 12, then "4b". The starting position is not
// compared, as index 0 is never filled.
static void ReportRepetitions(ScanWork& work, int g) {
  for (int j = 1; j < work.plies; ++j) {
    for (int k = j + 1; k <= work.plies; ++k) {
      if (work.codes[j] != work.codes[k]) continue;
      // Codes have 16 bits, so different positions can share one; the boards decide.
      if (std::memcmp(&work.boards[j], &work.boards[k], sizeof(Board)) != 0) continue;
      work.found = true;
      Reports().Text(" game " + std::to_string(g) + " after " + std::to_string((j + 1) / 2) + (j % 2 != 0 ? "w " : "b "));
      Reports().Text(Model().HalfMoveText(static_cast<int16_t>(j)));
      Reports().Text("\n");
    }
  }
}

void ScanGamesForLoops(int16_t plyLimit) {
  ReportSink& report = Reports();
  report.Text("\n Scanning for repeat moves...\n");
  ScanWork work;
  work.plyLimit = plyLimit;
  work.moveCopy.reserve(kScanCopySize);
  work.boards.resize(kScanBoards + 1);
  report.Text("\n");
  for (int g = 1; g <= Games().count; ++g) {
    if (!ReplayForScan(work, g)) {
      report.Text("Error in game " + std::to_string(g));
      report.Text(" " + work.errorText);
      report.Text("\n");
      // A failed replay leaves plies from an earlier game and codes of both, so nothing is
      // compared.
      continue;
    }
    ReportRepetitions(work, g);
  }
  if (work.found) {
    report.Text("\n locate/edit games with Lintorb");
  } else {
    report.Text(" No repeating moves found");
  }
  report.Text("\n");
  // Gives the boards back before the wait for Enter; found has been read by now.
  work = ScanWork{};
  report.Text("\n");
  report.Pause(" Press Enter to quit... ");
}
