#include <utility>
#include <vector>

#include "position/position_fixtures.h"

namespace {

// The packed board and the cell bits the model keeps beside its cells agree
// with a model given the same board afresh: same codes, same checks found.
void ExpectKeptInLine(PositionModel& model) {
  const Board board = model.CurrentBoard();
  EXPECT_EQ(model.Packed(), PackCells(board));
  PositionModel fresh;
  fresh.SetPosition(board, model.PlyCount());
  for (uint8_t side : {White, Black}) {
    EXPECT_EQ(model.InCheck(side, true), fresh.InCheck(side, true));
    EXPECT_EQ(model.CheckerCount(), fresh.CheckerCount());
  }
}

struct KeptCase {
  const char* placement;  // nullptr: the starting position
  int16_t plyCount;
  std::vector<std::pair<const char*, int>> attempts;  // text, status (0 played)
};

TEST(PackedCells, FollowEveryHalfMovePlayedOrRefused) {
  const KeptCase cases[] = {
      // Refused in Execute: still in check, check not marked, marked wrongly.
      {nullptr, 0, {{"e4", 0}, {"e5", 0}, {"Nf3", 0}, {"d6", 0}, {"Bb5+", 0}, {"a6", KingLeftInCheck},
                    {"c6", 0}, {"Bxc6", CheckNotMarked}, {"Bxc6+", 0}, {"bxc6", 0}, {"d4+", CheckMarkedWrongly},
                    {"d4", 0}, {"exd4", 0}, {"O-O", 0}}},
      // The mate test plays king flights out on the board.
      {nullptr, 0, {{"f3", 0}, {"e5", 0}, {"g4", 0}, {"Qh4+", MateNotMarked}, {"Qh4++", 0}}},
      {nullptr, 0, {{"e4", 0}, {"f5", 0}, {"Qh5++", MateMarkedWrongly}, {"Qh5+", 0}, {"g6", 0}}},
      // En passant both ways, a capture that promotes.
      {nullptr, 0, {{"e4", 0}, {"Nf6", 0}, {"e5", 0}, {"d5", 0}, {"exd6", 0}, {"a5", 0}, {"Nc3", 0}, {"a4", 0},
                    {"b4", 0}, {"axb3", 0}, {"dxc7", 0}, {"b2", 0}, {"cxb8Q", 0}, {"bxa1Q", 0}}},
      // Castling through an attacked square stands the king on it and back.
      {"Ke1 Rh1 Ra1 ke8 rf8", 0, {{"O-O", CastlingThroughCheck}, {"O-O-O", 0}, {"Ke7", 0}}},
      // An en-passant capture that leaves the king in check is taken back,
      // the taken pawn and the marker cell included.
      {"Ka5 Pd5 pe5 :e6 qh5 ke8", 0, {{"dxe6", KingLeftInCheck}, {"Kb4", 0}}},
  };
  for (const KeptCase& c : cases) {
    PositionModel model;
    if (c.placement != nullptr) model.SetPosition(PlacedBoard(c.placement), c.plyCount);
    ExpectKeptInLine(model);
    for (const auto& [text, status] : c.attempts) {
      SCOPED_TRACE(text);
      ASSERT_EQ(PlayStrict(model, text), status == 0);
      ASSERT_EQ(model.Status(), status);
      ExpectKeptInLine(model);
    }
    model.Reset(true);
    ExpectKeptInLine(model);
  }
}

}  // namespace
