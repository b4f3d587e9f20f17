/*
 * Checks the text written for a played move and the FEN text of a position. Both tests drive a
 * PositionModel through PlayAllStrict, whose empty result means the whole list was played. The
 * move test compares the state saved before the last move with the model after it, while the FEN
 * test reads one state at the end.
 */
#include "position/position_fixtures.h"
#include "position/standard_notation.h"

namespace {

struct NotationCase {
  const char* placement;  // nullptr: moves from the start
  const char* moves;      // played strictly; the last one is written
  const char* expected;
};

TEST(StandardMoveText, WritesTheMoveAsOtherProgramsRead) {
  const NotationCase cases[] = {
      {nullptr, "e4", "e4"},
      {nullptr, "e4 d5 exd5", "exd5"},
      {nullptr, "e4 Nf6 e5 d5 exd6", "exd6"},
      {nullptr, "d4 Nf6 Nf3 d6 e3 Nbd7", "Nbd7"},
      {nullptr, "e4 e5 Nf3 Nc6 Bc4 Nf6 O-O", "O-O"},
      {nullptr, "d4 d5 Nc3 Nc6 Bf4 Bf5 Qd2 Qd7 O-O-O!", "O-O-O"},
      {nullptr, "e4 e5 Nf3 Nc6 Bb5 a6 Bxc6?!", "Bxc6"},
      {nullptr, "e4 f6 Qh5+!?", "Qh5+"},
      {"kg8 rf8 pf7 pg7 ph7 Qh5 Bd3 Kg1", "Qxh7++", "Qxh7#"},
      {"ka6 Pe7 Ke1", "e8Q", "e8=Q"},
      {"kh8 Pe7 Ke1", "e8Q+", "e8=Q+"},
      {"ka6 Pe7 Ke1 nf8", "exf8N", "exf8=N"},
      {"Re1 Re3 Kh1 ka8", "R1e2", "R1e2"},
      {"Rb1 Rf1 Kh2 ka8", "Rbd1", "Rbd1"},
      // The knight on e2 is pinned to its king: only one knight can go to d4.
      {"Ke1 Ne2 Nb3 re8 ka8", "Nbd4", "Nd4"},
      {"Ke1 ka8", "Kd2", "Kd2"},
  };
  for (const NotationCase& c : cases) {
    SCOPED_TRACE(c.moves);
    PositionModel model;
    if (c.placement != nullptr) model.SetPosition(PlacedBoard(c.placement), 0);
    std::string moves = c.moves;
    // The last blank splits the list: "e4 d5 exd5" plays "e4 d5" first and leaves "exd5" to be
    // written. A single move has no blank, so the whole string is played.
    const std::size_t last = moves.rfind(' ');
    if (last != std::string::npos) {
      ASSERT_EQ(PlayAllStrict(model, moves.substr(0, last)), "");
    }
    const PlayState before = model.SaveState();
    ASSERT_TRUE(PlayStrict(model, last == std::string::npos ? moves : moves.substr(last + 1)));
    // Saved before the text is written, so that the checks below notice if writing it moved the
    // model.
    const PlayState after = model.SaveState();
    EXPECT_EQ(StandardMoveText(model, before), c.expected);
    // The model is left where the move led.
    Board board;
    model.GetBoard(false, board);
    EXPECT_TRUE(SameBoard(board, after.board));
    EXPECT_EQ(model.PlyCount(), after.plyCount);
  }
}

struct FenCase {
  const char* moves;
  // Passed to FenText and expected back as the fifth field: plies since the last capture or pawn
  // move, so 1 after "e4 c5 Nf3".
  int32_t quietPlies;
  const char* expected;
};

TEST(FenText, WritesThePositionWithWhatTheModelKnows) {
  // Castling rights follow the moves, not the placement: Ra3 and Ra1 put the rook back, yet Q is
  // gone. The last field there is 3, as five plies give 5 / 2 + 1.
  const FenCase cases[] = {
      {"", 0, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"e4", 0, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
      {"e4 c5 Nf3", 1, "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
      {"e4 e5 Nf3 Nc6 Bc4 Nf6 O-O", 5, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4"},
      {"e4 e5 Ke2", 1, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPPKPPP/RNBQ1BNR b kq - 1 2"},
      {"a4 e5 Ra3 e4 Ra1", 1, "rnbqkbnr/pppp1ppp/8/8/P3p3/8/1PPPPPPP/RNBQKBNR b Kkq - 1 3"},
      // A rook taken on its square loses its side's right without having moved.
      {"g3 b6 Bg2 Ba6 Bxa8", 0, "Bn1qkbnr/p1pppppp/bp6/8/8/6P1/PPPPPP1P/RNBQK1NR b KQk - 0 3"},
  };
  for (const FenCase& c : cases) {
    SCOPED_TRACE(c.moves);
    PositionModel model;
    ASSERT_EQ(PlayAllStrict(model, c.moves), "");
    EXPECT_EQ(FenText(model.SaveState(), c.quietPlies), c.expected);
  }
}

}  // namespace
