/*
 * Runs moves through Decode, Resolve and Execute and checks what Execute leaves behind: the board,
 * the castling state, the half-move counter and the history. Execute comes last because it needs
 * the origin that Resolve found; it then judges the check and mate marks and whether the mover's
 * king ends up attacked. A refused move has to leave board and counters as they were.
 */
#include "position/position_fixtures.h"

namespace {

struct PlacementCase {
  const char* moves;      // strict moves from the starting position
  const char* placement;  // the whole board afterwards
  int enPassantCapture;   // of the last move
};

TEST(MoveExecution, MovesPiecesCapturesCastlesAndMarksTheSquarePassedOver) {
  const PlacementCase cases[] = {
      {"e4",
       "Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 .e3 Pe4 Pf2 Pg2 Ph2 "
       "pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7 ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8",
       0},
      {"e4 e5 Nf3 Nc6 Bc4 Nf6 O-O",
       "Ra1 Nb1 Bc1 Qd1 Rf1 Kg1 Pa2 Pb2 Pc2 Pd2 Pe4 Pf2 Pg2 Ph2 Nf3 Bc4 "
       "pa7 pb7 pc7 pd7 pe5 pf7 pg7 ph7 ra8 bc8 qd8 ke8 bf8 nc6 nf6 rh8",
       0},
      {"d4 d5 Nc3 Nc6 Bf4 Bf5 Qd2 Qd7 O-O-O O-O-O",
       "Kc1 Rd1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Qd2 Pe2 Pf2 Pg2 Ph2 Nc3 Pd4 Bf4 "
       "pa7 pb7 pc7 qd7 pe7 pf7 pg7 ph7 kc8 rd8 bf8 ng8 rh8 nc6 pd5 bf5",
       0},
      // En passant by White and by Black, with the number of the pawn taken.
      {"e4 Nf6 e5 d5 exd6",
       "Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pf2 Pg2 Ph2 Pd6 "
       "pa7 pb7 pc7 pe7 pf7 pg7 ph7 ra8 nb8 bc8 qd8 ke8 bf8 nf6 rh8",
       54},
      {"Nf3 d5 Nc3 d4 e4 dxe3",
       "Ra1 Bc1 Qd1 Ke1 Bf1 Rh1 Pa2 Pb2 Pc2 Pd2 Pf2 Pg2 Ph2 Nc3 Nf3 pe3 "
       "pa7 pb7 pc7 pe7 pf7 pg7 ph7 ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8",
       45},
      // A plain capture of a pawn that has just advanced two squares.
      {"e4 d5 exd5",
       "Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pf2 Pg2 Ph2 Pd5 "
       "pa7 pb7 pc7 pe7 pf7 pg7 ph7 ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8",
       0},
      // Black's marker after d5, and no marker after a single step.
      {"e3 d5",
       "Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pe3 Pf2 Pg2 Ph2 "
       "pa7 pb7 pc7 :d6 pd5 pe7 pf7 pg7 ph7 ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8",
       0},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.moves);
    PositionModel model;
    ASSERT_EQ(PlayAllStrict(model, c.moves), "");
    Board board{};
    model.GetBoard(false, board);
    EXPECT_TRUE(SameBoard(board, PlacedBoard(c.placement)));
    // The number is ten times the rank plus the file of the pawn taken: exd6 removes the pawn on
    // d5, rank 5 and file 4, giving 54, and dxe3 removes the one on e4, giving 45. Zero means the
    // last move was not en passant.
    EXPECT_EQ(model.WorkArea().enPassantCapture, c.enPassantCapture);
  }
}

TEST(MoveExecution, CountsAndRecordsEachMadeHalfMove) {
  PositionModel model;
  ASSERT_EQ(PlayAllStrict(model, "e4"), "");
  EXPECT_EQ(model.PlyCount(), 1);
  EXPECT_EQ(model.RecordedCount(), 1);
  const MoveRecord& e4 = model.HistoryEntry(1);
  EXPECT_EQ((std::array<int, 6>{e4.pieceKind, e4.side, e4.fromFile, e4.fromRank, e4.toFile, e4.toRank}),
            (std::array<int, 6>{Pawn, White, 5, 2, 5, 4}));
  ASSERT_EQ(PlayAllStrict(model, "e5 Nf3 Nc6 Bc4 Nf6 O-O!"), "");
  EXPECT_EQ(model.PlyCount(), 7);
  EXPECT_EQ(model.RecordedCount(), 7);
  EXPECT_EQ(model.Castling(White).castled, 1);
  EXPECT_EQ(model.Castling(Black).castled, 0);
  // Decode leaves the target of a castling at zero; the recorded entry holds the king's
  // destination, file 7 and rank 1 for g1.
  const MoveRecord& castling = model.HistoryEntry(7);
  EXPECT_EQ((std::array<int, 4>{castling.pieceKind, castling.castling, castling.toFile, castling.toRank}),
            (std::array<int, 4>{CastlingKind, 1, 7, 1}));
  EXPECT_EQ(castling.annotation[0], '!');
  EXPECT_EQ(model.HistoryEntry(6).side, Black);
}

struct RefusalCase {
  const char* placement;  // nullptr: play moves from the start
  int16_t plyCount;       // of the placement
  const char* moves;
  const char* text;
  int status;
};

// Where a move has several faults, the order of the tests decides which is reported. The exposed
// king comes before a wrong mark, so Nf3+ by the pinned knight gives KingLeftInCheck. A missing
// check sign comes before a missing mate sign, so a bare Qh4 that mates gives CheckNotMarked and
// Qh4+ gives MateNotMarked.
TEST(MoveExecution, RefusesWrongMarksAndExposedKingsAndLeavesNoTrace) {
  const RefusalCase cases[] = {
      {nullptr, 0, "e4 f6", "Qh5", CheckNotMarked},
      {nullptr, 0, "e4 f6", "Qh5++", MateMarkedWrongly},
      {nullptr, 0, "", "Nf3+", CheckMarkedWrongly},
      {nullptr, 0, "f3 e5 g4", "Qh4", CheckNotMarked},
      {nullptr, 0, "f3 e5 g4", "Qh4+", MateNotMarked},
      {nullptr, 0, "e4 e5 Qh5 Nc6 Bc4 Nf6", "Qxf7+", MateNotMarked},
      {nullptr, 0, "e4 e5 d3 Bb4+ Nd2 Nc6 Ngf3 Nf6 a3", "Bxd2", CheckNotMarked},
      {"Ke1 Nd2 bb4 ke8", 0, "", "Nf3", KingLeftInCheck},
      {"Ke1 Nd2 bb4 ke8", 0, "", "Nf3+", KingLeftInCheck},
      {"Ke1 rd8 ke8", 0, "", "Kd2", KingLeftInCheck},
      {"Ke1 pg3 ke8", 0, "", "Kf2", KingLeftInCheck},
      {"Ke1 pd2 ke8", 0, "", "Kxd2", 0},
      {"Ke1 pd2 ke8 bb4", 0, "", "Kxd2", KingLeftInCheck},
      {"Ke1 Bb4 Pd4 pe4 ke8 .d3", 1, "", "exd3", 0},
      // The pawn taken en passant shielded the king: the capture is refused.
      {"ka4 Pc4 pd4 Rh4 Ke1 .c3", 1, "", "dxc3", KingLeftInCheck},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(std::string(c.moves) + " / " + c.text);
    PositionModel model;
    if (c.placement != nullptr) model.SetPosition(PlacedBoard(c.placement), c.plyCount);
    ASSERT_EQ(PlayAllStrict(model, c.moves), "");
    Board before{};
    model.GetBoard(false, before);
    const int16_t plies = model.PlyCount();
    const int16_t recorded = model.RecordedCount();
    // Both steps must succeed, so that the refusal examined below can only come from Execute.
    ASSERT_TRUE(model.Decode(c.text));
    ASSERT_TRUE(model.Resolve());
    model.Execute();
    EXPECT_EQ(model.Status(), c.status);
    // Two rows hold legal moves, Kxd2 on an unguarded pawn and exd3 en passant; they have changed
    // board and counters, so the comparisons below would fail for them.
    if (c.status == 0) continue;
    EXPECT_EQ(model.WorkArea().failed, 1);
    Board after{};
    model.GetBoard(false, after);
    EXPECT_TRUE(SameBoard(before, after));
    EXPECT_EQ(model.PlyCount(), plies);
    EXPECT_EQ(model.RecordedCount(), recorded);
  }
}

// Each game ends in a move refused above, now with the mark the position calls for: Qh5 becomes
// Qh5+ and Bxd2 becomes Bxd2+. This shows that the marks alone caused those refusals.
TEST(MoveExecution, TheSameMovesWithTheRightMarksAreMade) {
  const char* const games[] = {
      "e4 f6 Qh5+",
      "f3 e5 g4 Qh4++",
      "e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7++",
      "e4 e5 d3 Bb4+ Nd2 Nc6 Ngf3 Nf6 a3 Bxd2+",
  };
  for (const char* moves : games) {
    SCOPED_TRACE(moves);
    PositionModel model;
    EXPECT_EQ(PlayAllStrict(model, moves), "");
  }
}

TEST(MoveExecution, CastlingRightsFollowKingAndRookMovesOnly) {
  struct RightsCase {
    const char* moves;
    uint8_t side;
    CastlingState expected;  // castled, king moved, a-rook moved, h-rook moved
    const char* refusedCastling;  // tried next, by the side to move
  };
  const RightsCase cases[] = {
      {"e4 e5 Nf3 Nc6 Bc4 Nf6 Rg1 Bc5 Rh1 d6", White, {0, 0, 0, 1}, "O-O"},
      {"a4 a5 Ra3 Ra6 Ra1 Ra8 h3", Black, {0, 0, 1, 0}, "O-O-O"},
      {"e4 e5 Ke2 Ke7 Ke1 Ke8", White, {0, 1, 0, 0}, "O-O"},
      // After castling, a rook leaving its corner changes nothing.
      {"d4 d5 Nc3 Nc6 Bf4 Bf5 Qd2 Qd7 O-O-O e6 h4 h5 Rh3 a6", White, {1, 0, 0, 0}, "O-O"},
      // A rook captured in its corner loses no right by itself.
      {"g4 b6 g5 Bb7 g6 Bxh1", White, {0, 0, 0, 0}, nullptr},
  };
  for (const RightsCase& c : cases) {
    SCOPED_TRACE(c.moves);
    PositionModel model;
    ASSERT_EQ(PlayAllStrict(model, c.moves), "");
    // Castling sets the castled flag and leaves the three moved flags at 0, as the row with O-O-O
    // shows; that one flag is then enough for a second castling to be refused.
    const CastlingState s = model.Castling(c.side);
    EXPECT_EQ((std::array<int, 4>{s.castled, s.kingMoved, s.aRookMoved, s.hRookMoved}),
              (std::array<int, 4>{c.expected.castled, c.expected.kingMoved, c.expected.aRookMoved,
                                  c.expected.hRookMoved}));
    // The row with the captured rook has no castling to try. In the others the text decodes
    // normally and Resolve finds the right gone, even where king or rook stands on its starting
    // square again.
    if (c.refusedCastling != nullptr) {
      ASSERT_TRUE(model.Decode(c.refusedCastling));
      EXPECT_FALSE(model.Resolve());
      EXPECT_EQ(model.Status(), CastlingRightLost);
    }
  }
}

TEST(MoveExecution, PromotedPawnBecomesThePieceNamed) {
  const struct {
    const char* text;
    uint8_t kind;
  } cases[] = {{"e8Q", Queen}, {"e8R", Rook}, {"e8B", Bishop}, {"e8N", Knight}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PositionModel model;
    // From e8 none of the four pieces attacks a6, so the text needs no check sign and the same
    // position serves each case.
    model.SetPosition(PlacedBoard("Pe7 Ke1 ka6"), 0);
    ASSERT_TRUE(PlayStrict(model, c.text));
    Board board{};
    model.GetBoard(false, board);
    // The third character of the text doubles as the letter of a White piece, so e8Q expects Qe8
    // on the board and no pawn left on e7.
    EXPECT_TRUE(SameBoard(board, PlacedBoard(std::string(1, c.text[2]) + "e8 Ke1 ka6")));
    EXPECT_EQ(CellOf(board, "e8").kind, c.kind);
  }
}

TEST(MoveExecution, AFourHundredAndFirstHalfMoveIsRefused) {
  PositionModel model;
  // Four knight moves bring back the starting position, so 100 rounds give 400 half-moves and fill
  // the history exactly.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(PlayAllStrict(model, "Nf3 Nf6 Ng1 Ng8"), "");
  ASSERT_EQ(model.PlyCount(), kHistorySize);
  // A full history does not hinder decoding or resolving; the limit is enforced in Execute, which
  // leaves knight and counter as they were.
  ASSERT_TRUE(model.Decode("Nf3") && model.Resolve());
  model.Execute();
  EXPECT_EQ(model.Status(), HistoryFull);
  EXPECT_EQ(model.PlyCount(), kHistorySize);
  Board board{};
  model.GetBoard(false, board);
  EXPECT_EQ(CellOf(board, "g1").kind, Knight);
  EXPECT_EQ(model.HalfMoveText(kHistorySize), "Ng8");
}

}  // namespace
