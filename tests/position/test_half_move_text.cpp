/*
 * Plays moves in the strict notation into a fresh PositionModel and reads them back from its
 * history as text, which must match what was typed except that castling comes back with the digit
 * 0. The text is rebuilt from a recorded entry, so a move has to be played before it can be read,
 * and entries are numbered from 1.
 */
#include "position/position_fixtures.h"

namespace {

struct TextCase {
  const char* placement;  // nullptr: moves from the start
  const char* moves;      // the last one is rebuilt
  const char* expected;
};

TEST(HalfMoveText, RebuildsTheMoveAsAccepted) {
  const TextCase cases[] = {
      {nullptr, "e4", "e4"},
      {nullptr, "e4 d5 exd5", "exd5"},
      {nullptr, "e4 Nf6 e5 d5 exd6", "exd6"},
      {nullptr, "d4 Nf6 Nf3 d6 e3 Nbd7", "Nbd7"},
      {nullptr, "d4 d5 Nc3 Nc6 Bf4 Bf5 Qd2 Qd7 O-O-O!", "0-0-0!"},
      {nullptr, "e4 e5 Nf3 Nc6 Bc4 Nf6 O-O", "0-0"},
      {nullptr, "Nf3!?", "Nf3!?"},
      {nullptr, "e4 e5 Nf3 Nc6 Bb5 a6 Bxc6 dxc6", "dxc6"},
      {nullptr, "e4 e5 Nf3 Nc6 Bb5 a6 Bxc6?! dxc6", "dxc6"},
      {nullptr, "e4 e5 Nf3 Nc6 Bb5 a6 Bxc6?!", "Bxc6?!"},
      {nullptr, "e4 f6 Qh5+!?", "Qh5+!?"},
      {"kg8 rf8 pf7 pg7 ph7 Qh5 Bd3 Kg1", "Qxh7++", "Qxh7++"},
      {"ka6 Pe7 Ke1", "e8Q", "e8Q"},
      {"kh8 Pe7 Ke1", "e8Q+", "e8Q+"},
      {"ka6 Pe7 Ke1 nf8", "exf8N", "exf8N"},
      {"ka6 Pe7 Ke1", "e8R", "e8R"},
      {"ka6 Pe7 Ke1", "e8B", "e8B"},
      {"Re1 Re3 Kh1 ka8", "R1e2", "R1e2"},
      {"Ke1 ka8", "Kd2", "Kd2"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.moves);
    PositionModel model;
    if (c.placement != nullptr) model.SetPosition(PlacedBoard(c.placement), 0);
    ASSERT_EQ(PlayAllStrict(model, c.moves), "");
    EXPECT_EQ(model.HalfMoveText(model.RecordedCount()), c.expected);
  }
}

TEST(HalfMoveText, EarlierEntriesStayReadable) {
  PositionModel model;
  const char* const moves = "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O";
  ASSERT_EQ(PlayAllStrict(model, moves), "");
  std::string rebuilt;
  for (int16_t k = 1; k <= model.RecordedCount(); ++k) rebuilt += (k > 1 ? " " : "") + model.HalfMoveText(k);
  EXPECT_EQ(rebuilt, "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 0-0 Be7 Re1 b5 Bb3 d6 c3 0-0");
}

TEST(HalfMoveText, NumbersOutsideTheRecordedRangeAreFatal) {
  PositionModel model;
  ASSERT_EQ(PlayAllStrict(model, "e4 e5"), "");
  // Two half-moves are recorded, so 1 and 2 are valid; 0 and -1 lie below the range and 3 just
  // above it. The fatal error carries the number asked for as its code.
  for (int16_t k : {0, -1, 3}) {
    SCOPED_TRACE(k);
    int32_t code = 0;
    EXPECT_EQ(FatalReference([&] { model.HalfMoveText(k); }, &code), 5070);
    EXPECT_EQ(code, k);
  }
  // Entry 1 was readable until now; the reset empties the record, so even the lowest number is out
  // of range.
  model.Reset(true);
  EXPECT_EQ(FatalReference([&] { model.HalfMoveText(1); }), 5070);
}

}  // namespace
