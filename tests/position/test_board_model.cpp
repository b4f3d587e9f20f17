/*
 * Checks what PositionModel holds between moves: the board, the position code, the castling state,
 * the candidates of an ambiguous move and the shared model of the run. Positions are reached by
 * playing strict moves or by SetPosition, then read back through GetBoard and compared with boards
 * written as text. Most tests own a local model; the last one uses the global one and disposes of
 * it at the end.
 */
#include "position/position_fixtures.h"

namespace {

const char* const kStart =
    "Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 "
    "pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7 ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8";

TEST(BoardModel, StartsFromTheStandardPosition) {
  PositionModel model;
  Board board{};
  model.GetBoard(false, board);
  EXPECT_TRUE(SameBoard(board, PlacedBoard(kStart)));
  const BoardCell e1 = CellOf(board, "e1");
  const BoardCell d8 = CellOf(board, "d8");
  // The triples are kind, colour and marker: king 6, queen 5, White 1, Black 2.
  EXPECT_EQ((std::array<int, 3>{e1.kind, e1.colour, e1.marker}), (std::array<int, 3>{6, 1, 0}));
  EXPECT_EQ((std::array<int, 3>{d8.kind, d8.colour, d8.marker}), (std::array<int, 3>{5, 2, 0}));
  // The layout is a flat block: e1 is bytes 12..14.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&board);
  // Each cell takes three bytes and e1 is cell 4 counted from zero, hence offset 4 * 3 = 12.
  EXPECT_EQ(bytes[12], 6);
  EXPECT_EQ(bytes[13], 1);
  EXPECT_EQ(model.PlyCount(), 0);
  EXPECT_EQ(model.RecordedCount(), 0);
  EXPECT_EQ(model.PositionCode(), 55368);
}

TEST(BoardModel, MarkerCellIsKeptOrClearedAndDoesNotChangeTheCode) {
  PositionModel model;
  ASSERT_EQ(PlayAllStrict(model, "e4"), "");
  Board kept{};
  Board cleared{};
  model.GetBoard(false, kept);
  model.GetBoard(true, cleared);
  const BoardCell withMarker = CellOf(kept, "e3");
  const BoardCell plain = CellOf(cleared, "e3");
  EXPECT_EQ((std::array<int, 3>{withMarker.kind, withMarker.colour, withMarker.marker}),
            (std::array<int, 3>{0, 1, 1}));
  EXPECT_EQ((std::array<int, 3>{plain.kind, plain.colour, plain.marker}), (std::array<int, 3>{0, 0, 0}));

  // The same placement reached without a two-square advance: e2-e3-e4.
  PositionModel other;
  // The knight's trip gives Black its moves and ends at home. White is to move here but Black in
  // the first model, so equal codes also show that the side to move does not count.
  ASSERT_EQ(PlayAllStrict(other, "e3 Nf6 e4 Ng8"), "");
  Board otherBoard{};
  other.GetBoard(false, otherBoard);
  EXPECT_TRUE(SameBoard(otherBoard, cleared));
  EXPECT_EQ(model.PositionCode(), other.PositionCode());
}

TEST(BoardModel, PositionCodeTellsPlacementsApart) {
  PositionModel model;
  const uint16_t start = model.PositionCode();
  ASSERT_EQ(PlayAllStrict(model, "Nf3"), "");
  const uint16_t afterNf3 = model.PositionCode();
  EXPECT_NE(afterNf3, start);
  // Weights: knight kind 2 and colour 1 leave g1 (bytes 19, 20) and reach
  // f3 (bytes 64, 65): primes 67, 71 and 311, 313; even bytes count x256.
  const uint16_t expected = static_cast<uint16_t>(start - 2 * 67 - ((1 * 71) << 8) + ((2 * 311) << 8) + 1 * 313);
  // Byte numbers in these weights count from 1: g1 is cell 6, so its kind is byte 6 * 3 + 1 = 19.
  // The sum wraps at 65536: the change of 141235 leaves 10163, which turns 55368 into 65531.
  EXPECT_EQ(afterNf3, expected);
}

TEST(BoardModel, ResetRestoresEverythingAfterAGameWithBothCastlings) {
  PositionModel model;
  ASSERT_EQ(PlayAllStrict(model, "e4 e5 Nf3 Nc6 Bc4 Bc5 O-O d6 d3 Bg4 Nc3 Qd7 Be3 O-O-O"), "");
  // Both castlings must really have happened, or the reset would have no castling state to clear.
  ASSERT_EQ(model.Castling(White).castled, 1);
  ASSERT_EQ(model.Castling(Black).castled, 1);
  model.Reset(true);
  Board board{};
  model.GetBoard(false, board);
  EXPECT_TRUE(SameBoard(board, PlacedBoard(kStart)));
  EXPECT_EQ(model.PlyCount(), 0);
  EXPECT_EQ(model.RecordedCount(), 0);
  EXPECT_FALSE(model.Failed());
  for (uint8_t side : {White, Black}) {
    const CastlingState c = model.Castling(side);
    EXPECT_EQ(c.castled + c.kingMoved + c.aRookMoved + c.hRookMoved, 0);
    // No square has rank 0, so this means that no king position from the old game is still cached.
    EXPECT_EQ(model.CachedKingSquare(side).rank, 0);
  }
  // The rights really are back: White can castle again in the same game.
  EXPECT_EQ(PlayAllStrict(model, "e4 e5 Nf3 Nc6 Bc4 Bc5 O-O"), "");
}

TEST(BoardModel, CandidatesStayUntilTheNextAmbiguousMove) {
  PositionModel model;
  model.SetPosition(PlacedBoard("Ra1 Rh1 Ke2 ke8"), 0);
  ASSERT_FALSE(model.Decode("Rd1") && model.Resolve());
  ASSERT_EQ(model.Status(), AmbiguousMove);
  // The move is unambiguous and succeeds, yet the list below still holds the rooks found for
  // "Rd1", h1 before a1.
  ASSERT_TRUE(PlayStrict(model, "Rad1"));
  int16_t count = 0;
  CandidateList list{};
  model.GetCandidates(count, list);
  ASSERT_EQ(count, 2);
  EXPECT_EQ((std::array<int, 4>{list[0].file, list[0].rank, list[1].file, list[1].rank}),
            (std::array<int, 4>{8, 1, 1, 1}));
}

TEST(BoardModel, TheRunsModelIsCreatedOnceAndDisposed) {
  PositionModel& first = Model();
  EXPECT_EQ(&first, &Model());
  // Leaves a mark on the shared model, so the count of 0 after disposal and creation shows a new
  // game. The reference first must not be used beyond the disposal.
  ASSERT_TRUE(PlayStrict(first, "d4"));
  DisposePositionModel();
  CreatePositionModel();
  EXPECT_EQ(Model().PlyCount(), 0);
  DisposePositionModel();
}

}  // namespace
