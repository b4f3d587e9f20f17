/*
 * Plays move texts as people write them and checks that each is either turned into the strict form
 * or refused without a trace. The main table drives ApplyMoveText on a fresh PositionModel per
 * case and compares the outcome, the ply count and the text kept in the history. Three smaller
 * tests call the steps beneath it directly: ReadAlternativeNotation for converted texts,
 * FindCapturingPawn for the pawn shorthand, and RepairMove and TryDisambiguated for calls that
 * must end the run.
 */
#include "games/move_notation.h"

#include <gtest/gtest.h>

#include "position/position_fixtures.h"

namespace {

// One text tried in one position. In the placed positions plyCount decides who moves: 0 gives
// White the move, 1 gives it to Black, as in the "Nd7" cases with two black knights.
struct NotationCase {
  const char* placement;  // nullptr: the moves are played from the start
  int16_t plyCount;       // of the placement
  const char* moves;      // strict moves before the text
  const char* text;       // as written in a game
  bool played;
  // A nonzero status together with played means that the text was refused as written but accepted
  // in another form: after e4 d5, "ed5" reports BadNotation and is stored as "exd5".
  int status;             // returned: the first refusal, 0 for coordinate forms
  const char* acceptedAs; // the history's text of the move when played
};

// Eight half-moves, so White is to move with b1, c1 and d1 empty and can castle long.
constexpr const char* kQueenSide = "d4 d5 Nc3 Nc6 Bf4 Bf5 Qd2 Qd7";
// Six half-moves, so White is to move with f1 and g1 empty and can castle short.
constexpr const char* kKingSide = "e4 e5 Nf3 Nc6 Bc4 Nf6";
// The black king on h8 is shut in by its own rook and pawns, and both white knights reach f7.
// "Nf7" is therefore ambiguous and mate at once, which takes two corrections to reach "Ngf7++".
constexpr const char* kSmothered = "kh8 rg8 pg7 ph7 Ne5 Ng5 Ka1";

// Mate is stored as "++" and check as "+", set before any "!" or "?". When several pieces can make
// the move, the expected choice is the one on the file nearer h (Nfd7, Ngf7, Rhd1), or on the
// higher rank if they share a file (R5a3); a pinned piece drops out, leaving Nbd7. The shorthand
// "ed+" is played although exd5 gives no check, while "Nf3+" is refused for its wrong sign. A
// refused coordinate text reports the refusal of the text as written, so the pinned "Nd2f3" gives
// BadNotation where "Nf3" gives KingLeftInCheck.
const NotationCase kCases[] = {
    // Strict texts pass unchanged.
    {nullptr, 0, "", "e4", true, 0, "e4"},
    {nullptr, 0, "", "Nf3", true, 0, "Nf3"},
    {nullptr, 0, kKingSide, "O-O", true, 0, "0-0"},
    {nullptr, 0, "e4 d5", "exd5", true, 0, "exd5"},
    {"kg8 rf8 pf7 pg7 ph7 Qh5 Bd3 Kg1", 0, "", "Qxh7++", true, 0, "Qxh7++"},
    // Pawn captures without "x", "=", "ep", "#".
    {nullptr, 0, "e4 d5", "ed5", true, BadNotation, "exd5"},
    {"Pe7 nd8 Ke1 ka6", 0, "", "exd8=Q", true, BadNotation, "exd8Q"},
    {"Pe7 nd8 Ke1 ka6", 0, "", "ed8=Q", true, BadNotation, "exd8Q"},
    {"Pe7 Ke1 ka6", 0, "", "e8=Q", true, BadNotation, "e8Q"},
    {"Pe7 Ke1 kh8", 0, "", "e8=Q+", true, BadNotation, "e8Q+"},
    {nullptr, 0, "e4 Nf6 e5 d5", "exd6ep", true, BadNotation, "exd6"},
    {nullptr, 0, "e4 g5 d4 f6", "Qh5#", true, BadNotation, "Qh5++"},
    // Castling written with letters o, zeros without dashes, or O without dashes.
    {nullptr, 0, kKingSide, "o-o", true, BadNotation, "0-0"},
    {nullptr, 0, kKingSide, "oo", true, BadNotation, "0-0"},
    {nullptr, 0, kKingSide, "00", true, BadNotation, "0-0"},
    {nullptr, 0, kKingSide, "OO", true, BadNotation, "0-0"},
    {nullptr, 0, kQueenSide, "ooo", true, BadNotation, "0-0-0"},
    {nullptr, 0, kQueenSide, "000", true, BadNotation, "0-0-0"},
    {nullptr, 0, kQueenSide, "o-o-o", true, BadNotation, "0-0-0"},
    {nullptr, 0, kQueenSide, "OOO", true, BadNotation, "0-0-0"},
    // Missing capture mark, needless or missing origin file.
    {nullptr, 0, "e4 Nf6 d3 Ng4 h3", "Nf2", true, CaptureNotMarked, "Nxf2"},
    {nullptr, 0, "d4 d6 c4", "Nbd7", true, NeedlessDisambiguation, "Nd7"},
    {nullptr, 0, "d4 Nf6 c4 e6 Nf3", "Bb4+", true, 0, "Bb4+"},
    {"kh8 nf6 nb8 Ke1", 1, "", "Nd7", true, AmbiguousMove, "Nfd7"},
    {"kh8 nf6 nb8 Be5 Ke1", 1, "", "Nd7", true, AmbiguousMove, "Nbd7"},  // f6 is pinned
    {"Ra1 Ra5 Ke2 ke8", 0, "", "Ra3", true, AmbiguousMove, "R5a3"},
    // Missing check and mate signs.
    {nullptr, 0, "e4 f6", "Qh5", true, CheckNotMarked, "Qh5+"},
    {nullptr, 0, "e4 f6", "Qh5!", true, CheckNotMarked, "Qh5+!"},
    {"Pe7 Ke1 kh8", 0, "", "e8Q", true, CheckNotMarked, "e8Q+"},
    {"Pe7 Ke1 kh8", 0, "", "e8Q!", true, CheckNotMarked, "e8Q+!"},
    {nullptr, 0, "e4 g5 d4 f6", "Qh5+", true, MateNotMarked, "Qh5++"},
    {nullptr, 0, "e4 g5 d4 f6", "Qh5", true, CheckNotMarked, "Qh5++"},
    {"Ke1 Rh1 kf8", 0, "", "O-O", true, CheckNotMarked, "0-0+"},
    {"Ke1 Ra1 kd8", 0, "", "O-O-O", true, CheckNotMarked, "0-0-0+"},
    {"Ke1 Ra1 kd8", 0, "", "O-O-O!", true, CheckNotMarked, "0-0-0+!"},
    {"Ke1 Rh1 kf8", 0, "", "O-O!?", true, CheckNotMarked, "0-0+!?"},
    // An ambiguous move that also checks or mates.
    {kSmothered, 0, "", "Nf7", true, AmbiguousMove, "Ngf7++"},
    {kSmothered, 0, "", "Nf7+", true, AmbiguousMove, "Ngf7++"},
    {kSmothered, 0, "", "Nf7#", true, BadNotation, "Ngf7++"},
    {"kd8 Ra1 Rh1 Ke2", 0, "", "Rd1+", true, AmbiguousMove, "Rhd1+"},
    // A double check written as "++" stays a check.
    {"ke8 Re1 Ne4 Ka1", 0, "", "Nf6++", true, MateMarkedWrongly, "Nf6+"},
    // Coordinate notation.
    {nullptr, 0, "", "e2e4", true, 0, "e4"},
    {nullptr, 0, "", "e2-e4", true, 0, "e4"},
    {nullptr, 0, "e4 d5", "e4d5", true, 0, "exd5"},
    {nullptr, 0, "e4 d5", "e4xd5", true, 0, "exd5"},
    {"Pe7 Ke1 ka6", 0, "", "e7e8Q", true, 0, "e8Q"},
    {"Pe7 Ke1 ka6", 0, "", "e7e8=Q", true, 0, "e8Q"},
    {nullptr, 0, "", "g1f3", true, 0, "Nf3"},
    {nullptr, 0, "e4 e5", "f1c4", true, 0, "Bc4"},
    {nullptr, 0, "e4 e5", "e1e2", true, 0, "Ke2"},
    {nullptr, 0, kKingSide, "e1g1", true, 0, "0-0"},
    {nullptr, 0, kQueenSide, "e1c1", true, 0, "0-0-0"},
    {nullptr, 0, "e4 e5 Nf3 Nf6 Bc4 Bc5 d3", "e8g8", true, 0, "0-0"},
    {nullptr, 0, "", "Ng1f3", true, 0, "Nf3"},
    {nullptr, 0, "", "Ng1-f3", true, 0, "Nf3"},
    {nullptr, 0, "", "Ng1xf3", true, 0, "Nf3"},
    {"Ng1 Ng5 Ke1 ke8", 0, "", "Ng1f3", true, 0, "N1f3"},
    {"Nd2 Nh2 Ke1 ke8", 0, "", "Nd2f3", true, 0, "Ndf3"},
    // Pawn capture shorthand.
    {nullptr, 0, "e4 d5", "ed", true, 0, "exd5"},
    {nullptr, 0, "e4 d5", "exd", true, 0, "exd5"},
    {nullptr, 0, "e4 d5", "ed+", true, 0, "exd5"},
    {"Pe4 pd5 kc6 Ke1", 0, "", "ed", true, 0, "exd5+"},
    {"Pe4 nd5 kh8 Ke1", 0, "", "ed", true, 0, "exd5"},
    {nullptr, 0, "e4 Nf6 e5 d5", "ed", true, 0, "exd6"},
    {"pe5 Pd4 kh8 Ke1", 1, "", "ed", true, 0, "exd4"},
    // Not played, however it is written.
    {nullptr, 0, "", "Kh", false, BadNotation, nullptr},
    {nullptr, 0, "", "e3e4", false, BadNotation, nullptr},
    {nullptr, 0, "", "e2e5", false, BadNotation, nullptr},
    {nullptr, 0, "", "Nf4", false, NoPieceCanMove, nullptr},
    {nullptr, 0, "", "e5", false, NoPawnBehind, nullptr},
    {nullptr, 0, "", "Nf3+", false, CheckMarkedWrongly, nullptr},
    {nullptr, 0, "", "ed", false, BadSquare, nullptr},
    {nullptr, 0, "", "ef", false, BadSquare, nullptr},
    {nullptr, 0, "", "eg", false, BadSquare, nullptr},
    {nullptr, 0, "", "Pe2e4", false, BadNotation, nullptr},
    {"Ke1 Nd2 bb4 ke8", 0, "", "Nf3", false, KingLeftInCheck, nullptr},
    {"Ke1 Nd2 bb4 ke8", 0, "", "Nd2f3", false, BadNotation, nullptr},
    {nullptr, 0, "e4 e5 Nf3 Nc6 Bc4 Nf6 Rg1 Bc5 Rh1 d6", "O-O", false, CastlingRightLost, nullptr},
    {nullptr, 0, "", "o-o", false, BadNotation, nullptr},
    {nullptr, 0, "", "xyz", false, BadNotation, nullptr},
};

TEST(MoveNotation, PlaysRealWorldNotationsAsTheStrictForm) {
  for (const NotationCase& c : kCases) {
    SCOPED_TRACE(std::string(c.moves) + " / " + c.text);
    PositionModel model;
    if (c.placement != nullptr) model.SetPosition(PlacedBoard(c.placement), c.plyCount);
    // The preparing moves must all be strict and legal; otherwise the text would be tried in the
    // wrong position, so the test stops here.
    ASSERT_EQ(PlayAllStrict(model, c.moves), "");
    Board before{};
    // Passing false keeps the marker cell of a two-square advance, so the later comparison also
    // notices a lost en passant right.
    model.GetBoard(false, before);
    const int16_t plies = model.PlyCount();
    const MoveOutcome outcome = ApplyMoveText(model, c.text);
    EXPECT_EQ(outcome.played, c.played);
    EXPECT_EQ(outcome.status, c.status);
    if (c.played) {
      // Exactly one half-move may be added, however many forms were tried. This has to hold before
      // the last history text is compared.
      ASSERT_EQ(model.PlyCount(), plies + 1);
      EXPECT_EQ(model.HalfMoveText(model.PlyCount()), c.acceptedAs);
    } else {
      // A refusal must leave both the count and the board as they were, including after converted
      // forms have been tried.
      EXPECT_EQ(model.PlyCount(), plies);
      Board after{};
      model.GetBoard(false, after);
      EXPECT_TRUE(SameBoard(before, after));
    }
  }
}

// Calling the conversion directly shows its own last refusal, which ApplyMoveText hides behind the
// first one. For "e2e5" the result here is NoPawnBehind, from the converted text "e5", whereas the
// table above expects BadNotation.
TEST(MoveNotation, ConvertedTextsReportTheirOwnRefusals) {
  struct AlternativeCase {
    const char* text;
    bool played;
    int status;
  };
  const AlternativeCase cases[] = {
      {"e3e4", false, NoPawnOnOrigin},  // empty origin square
      {"ed", false, BadSquare},        // no pawn to take
      {"e4", false, BadNotation},      // no alternative form
      {"Kh", false, BadNotation},
      {"e2e4", true, 0},
      {"e2e5", false, NoPawnBehind},   // the refusal of e5, the text tried last
  };
  for (const AlternativeCase& c : cases) {
    SCOPED_TRACE(c.text);
    PositionModel model;
    const MoveOutcome outcome = ReadAlternativeNotation(model, c.text);
    EXPECT_EQ(outcome.played, c.played);
    EXPECT_EQ(outcome.status, c.status);
  }
}

TEST(MoveNotation, FindsTheRankOfThePawnThatCanBeTaken) {
  // The expected rank is that of the square captured on, not of the pawn that captures, and 0
  // means that no capture was found. With anyPiece false a pawn or a marker cell counts as a
  // target; with true a knight does too, so "Pe4 nd5" gives 0 and then 5.
  struct PawnCase {
    const char* placement;
    bool anyPiece;
    uint8_t colour;
    char fromFile, toFile;
    int16_t rank;
  };
  // Since direction is not tested, a white pawn on e4 with black pawns on d3 and d5 yields 3, a
  // backward capture. A caller must still have the resulting move checked by the model.
  const PawnCase cases[] = {
      {"Pe4 pd5", false, White, 'e', 'd', 5},
      {"Pe4 nd5", false, White, 'e', 'd', 0},
      {"Pe4 nd5", true, White, 'e', 'd', 5},
      {"Pe4 kd5", true, White, 'e', 'd', 0},  // a king is never taken
      {"Pe4 Pd5", true, White, 'e', 'd', 0},  // nor an own piece
      {"Pe5 :d6", false, White, 'e', 'd', 6},  // the marker cell
      {"Pe4 pd3", false, White, 'e', 'd', 3},  // direction is not tested
      {"Pe2 pd3 Pe4 pd5", false, White, 'e', 'd', 3},  // lowest origin rank first
      {"Pe4 pd3 pd5", false, White, 'e', 'd', 3},      // then lowest destination rank
      {"pe5 Pd4", false, Black, 'e', 'd', 4},
      {"pe5 Pd4", false, White, 'e', 'd', 0},
      {"Pe4 pd5 qd5", false, White, 'e', 'f', 0},
  };
  for (const PawnCase& c : cases) {
    SCOPED_TRACE(c.placement);
    EXPECT_EQ(FindCapturingPawn(PlacedBoard(c.placement), c.anyPiece, c.colour, c.fromFile, c.toFile), c.rank);
  }
}

TEST(MoveNotation, ConsistencyChecksAreFatal) {
  PositionModel model;
  int32_t code = 0;
  // FatalReference returns -1 if the action comes back normally, so the expected reference also
  // proves that the run was ended. It then leaves code untouched, which is why the reference is
  // checked along with the code.
  EXPECT_EQ(FatalReference([&] { RepairMove(model, MateNotMarked, "Qh5"); }, &code), 7777);
  EXPECT_EQ(code, 999);
  EXPECT_EQ(FatalReference([&] { TryDisambiguated(model, "Kh"); }, &code), 8324);
  EXPECT_EQ(code, 666);
  // Prefix and text are read after both calls, so they belong to the second report.
  EXPECT_EQ(Reporter().prefix, "9---");
  EXPECT_EQ(Reporter().text, "Logic");
}

}  // namespace
