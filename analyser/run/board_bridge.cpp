#include "run/board_bridge.h"

#include <cstring>
#include <string>
#include <vector>

#include "games/game_store.h"
#include "games/move_notation.h"
#include "games/move_text.h"
#include "position/position_model.h"
#include "run/incomplete_report.h"
#include "run/run_phases.h"
#include "support/error_reports.h"
#include "tree/position_table.h"
#include "vellix.h"

namespace {

// Room for 401 boards: the starting position and 400 half-moves.
constexpr std::size_t kGameBlockBytes = 12840;

void SetLastIndex(std::vector<uint8_t>& block, int16_t last) {
  std::memcpy(block.data(), &last, sizeof last);
}

void PutBoard(std::vector<uint8_t>& block, int i, const PackedCells& board) {
  std::memcpy(block.data() + kBoardBlockHeaderBytes + kBoardBytes * i, board.data(), kBoardBytes);
}

void PassBoards(const std::vector<uint8_t>& block) {
  if (PASSBOARDS(block.data()) == 0) Terminate("Could not access Vellix.DLL");
}

PackedCells PackModelBoard() {
  Board board;
  Model().GetBoard(false, board);
  return PackCells(board);
}

}  // namespace

void ShowLineBoards(int16_t ply, const int32_t* linePositions) {
  if (ply < 1) return;
  std::vector<uint8_t> block(static_cast<std::size_t>(kBoardBytes) * ply + 40, 0);
  SetLastIndex(block, static_cast<int16_t>(ply - 1));
  PositionTable& table = Positions();
  PutBoard(block, 0, LocateRecord(table, 1).board);
  for (int i = 1; i < ply; ++i) PutBoard(block, i, LocateRecord(table, linePositions[i]).board);
  PassBoards(block);
}

void ShowGameBoards(int32_t game) {
  // Before any move is chosen there is no game to show.
  if (game < 1 || game > Games().count) return;
  const GameEntry& entry = GameWithText(game);
  if (TellIfGamesFileChanged()) return;
  std::vector<uint8_t> block(kGameBlockBytes, 0);
  int16_t count = ExtractMoves(MaxPlies, entry);
  SetLastIndex(block, count);
  Model().Reset(true);
  PutBoard(block, 0, PackModelBoard());
  for (int16_t i = 1; i <= count; ++i) {
    std::string_view text = TextOf(ExtractedMove(i));
    if (!ApplyMoveText(Model(), text).played) ReportIncomplete("Bad move: " + std::string(text));
    PutBoard(block, i, PackModelBoard());
  }
  PassBoards(block);
}
