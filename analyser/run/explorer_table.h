#pragma once
// The browser's view by games, as opening explorers show it: one row a move
// of the position shown, with the games that played it there, its share of
// the position's games, the shares of those games' results, the mean rating
// of the player who made it, that player's performance and the mean year;
// most games first, the end of the line last, then the position's total.
#include <cstdint>
#include <string>
#include <vector>

#include "run/candidate_table.h"
#include "tree/game_statistics.h"

struct ExplorerRow {
  int32_t candidate = 0;  // the candidate the row chooses
  std::string move;       // as shown, and as a typed move is compared
  MoveGames games;
};

struct ExplorerTable {
  std::vector<ExplorerRow> rows;  // row number k at [k - 1]
  MoveGames total;                // every game that reached the position
};

// The moves of position (a number) by games, each named by its candidate's
// move text. A move without a candidate (a transition that closed a
// repetition, deleted by cycle handling) cannot be chosen: its games count
// in the total only.
ExplorerTable GatherExplorerTable(int32_t position, const Candidates& candidates);

void PrintExplorerHeader();
// A row without its line end: number (empty for the total), move, games,
// share of positionGames, White, draw and Black shares, mean Elo,
// performance and mean year; a value not known is left blank.
std::string FormatExplorerRow(const std::string& number, const std::string& move, const MoveGames& m,
                              int64_t positionGames);
// The rows and the total.
void PrintExplorerTable(const ExplorerTable& table);

// The number of the row whose move is the typed one, 0 for none. Check and
// mate signs are not compared, castling may be written with zeros, and a
// pawn's file letter may be a capital where no piece move reads so.
int32_t FindTypedMove(const std::string& typed, const std::vector<ExplorerRow>& rows);
