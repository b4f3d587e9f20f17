// ApplyMoveText on arbitrary move texts: the words of the input are played
// one after the other from the starting position, each on the position the
// accepted ones before it reached. A refused text leaves the position as it
// was, an accepted one adds exactly one half-move, both kings stay on the
// board, and every recorded half-move can be written back as text.
#include <cstring>

#include "fuzz_support.h"
#include "games/move_notation.h"
#include "games/move_text.h"
#include "position/position_model.h"

namespace {

int KingsOf(const Board& board, uint8_t colour) {
  int kings = 0;
  for (const BoardCell& cell : board.cells) kings += cell.kind == King && cell.colour == colour;
  return kings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ResetRun();
  PositionModel& model = Model();
  const std::string_view input = AsText(data, size);
  const bool returned = RunWithConsole(EnterLines(4), [&] {
    std::size_t at = 0;
    while (at < input.size()) {
      const std::size_t end = std::min(input.find_first_of(" \n\r\t", at), input.size());
      const MoveText move = MakeMoveText(input.substr(at, end - at));
      at = end + 1;
      if (move.length == 0) continue;
      Board before;
      model.GetBoard(false, before);
      const int16_t plies = model.PlyCount();
      const MoveOutcome outcome = ApplyMoveText(model, TextOf(move));
      Board after;
      model.GetBoard(false, after);
      if (outcome.played) {
        Require(model.PlyCount() == plies + 1, "a played move did not add one half-move");
        Require(model.RecordedCount() == model.PlyCount(), "history and ply count disagree");
        Require(!model.HalfMoveText(model.RecordedCount()).empty(), "empty half-move text");
      } else {
        Require(model.PlyCount() == plies, "a refused move changed the ply count");
        Require(std::memcmp(&before, &after, sizeof before) == 0, "a refused move changed the board");
      }
      Require(KingsOf(after, White) == 1 && KingsOf(after, Black) == 1, "a king left the board");
      Require(model.PlyCount() <= kHistorySize, "more half-moves than the history holds");
    }
  });
  Require(returned, "playing a move text ended the program");
  return 0;
}
