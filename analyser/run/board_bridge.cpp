/*
 * Packs a run of boards and the moves between them into one flat block of bytes and hands it to
 * PASSBOARDS. MakeBlock has to come first, because it stores the number of the last board at the
 * front, and PutMove reads it back to find its cells. The boards of a line are copied from the
 * position table; those of a game come from replaying its moves on the shared model, which loses
 * whatever position it held.
 */
#include "run/board_bridge.h"

#include <algorithm>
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

// A block of boards 0 to last and the moves between them, zero-filled.
std::vector<uint8_t> MakeBlock(int16_t last) {
  // The offset just past the last move's cell is the size of the whole block.
  std::vector<uint8_t> block(static_cast<std::size_t>(MoveTextOffset(last, last + 1)), 0);
  std::memcpy(block.data(), &last, sizeof last);
  std::memcpy(block.data() + 2, kMoveTextsTag, sizeof kMoveTextsTag);
  return block;
}

// The move that leads to board i, cut to its cell.
void PutMove(std::vector<uint8_t>& block, int16_t i, std::string_view move) {
  int16_t last;
  std::memcpy(&last, block.data(), sizeof last);
  // A move shorter than its cell leaves the zero fill behind it.
  std::memcpy(block.data() + MoveTextOffset(last, i), move.data(),
              std::min(move.size(), static_cast<std::size_t>(kMoveTextBytes)));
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

void ShowLineBoards(int16_t ply, const int32_t* linePositions, const std::string* lineMoves) {
  // Ply 1 gives last = 0: a block with the starting board alone and no moves.
  if (ply < 1) return;
  std::vector<uint8_t> block = MakeBlock(static_cast<int16_t>(ply - 1));
  PositionTable& table = Positions();
  PutBoard(block, 0, LocateRecord(table, 1).board);
  for (int16_t i = 1; i < ply; ++i) {
    PutBoard(block, i, LocateRecord(table, linePositions[i]).board);
    PutMove(block, i, lineMoves[i]);
  }
  // Never the boards of what a cut of the tree file left.
  EndIfTreeFileChanged();
  PassBoards(block);
}

void ShowGameBoards(int32_t game) {
  // Before any move is chosen there is no game to show.
  if (game < 1 || game > Games().count) return;
  const GameEntry& entry = GameWithText(game);
  // Asked after the text is fetched and before it is replayed, so that moves from a changed file
  // are not shown.
  if (TellIfGamesFileChanged()) return;
  int16_t count = ExtractMoves(MaxPlies, entry);
  std::vector<uint8_t> block = MakeBlock(count);
  // Board 0 is the position before any move, so the model is reset before it is packed.
  Model().Reset(true);
  PutBoard(block, 0, PackModelBoard());
  for (int16_t i = 1; i <= count; ++i) {
    std::string_view text = TextOf(ExtractedMove(i));
    if (!ApplyMoveText(Model(), text).played) ReportIncomplete("Bad move: " + std::string(text));
    PutBoard(block, i, PackModelBoard());
    PutMove(block, i, text);
  }
  PassBoards(block);
}
