#include <vector>

#include "position/position_fixtures.h"

namespace {

TEST(CheckDetection, StartingPositionHasNoCheckAndCachesTheKings) {
  PositionModel model;
  EXPECT_FALSE(model.InCheck(White, false));
  EXPECT_EQ(model.CachedKingSquare(White).file, 5);
  EXPECT_EQ(model.CachedKingSquare(White).rank, 1);
  EXPECT_EQ(model.CachedKingSquare(Black).rank, 0);
  EXPECT_FALSE(model.InCheck(Black, true));
  EXPECT_EQ(model.CachedKingSquare(Black).file, 5);
  EXPECT_EQ(model.CachedKingSquare(Black).rank, 8);
  EXPECT_EQ(model.CheckerCount(), 0);
}

struct AttackCase {
  const char* placement;
  uint8_t side;
  std::vector<std::string> checkers;  // in the order listed, as kind letter + square
};

std::vector<std::string> ListedCheckers(PositionModel& model, uint8_t side) {
  model.InCheck(side, true);
  std::vector<std::string> listed;
  for (int i = 0; i < model.CheckerCount(); ++i) {
    const Checker& c = model.CheckerEntry(static_cast<int16_t>(i));
    listed.push_back({" PNBRQK"[c.kind], static_cast<char>('a' + c.file - 1), static_cast<char>('0' + c.rank)});
  }
  return listed;
}

TEST(CheckDetection, FindsEveryKindOfAttackerInGroupOrder) {
  const AttackCase cases[] = {
      {"Ke1 ke8", White, {}},
      {"Ke4 ka8 bb7", White, {"Bb7"}},
      {"Ke4 ka8 bb7 Pd5", White, {}},  // the ray stops at the first piece
      {"Ke4 ka8 qh7", White, {"Qh7"}},
      {"Ke4 ka8 re8 nf6", White, {"Re8", "Nf6"}},
      {"Ke4 ka8 qe8 qh4 rb4 bh1", White, {"Bh1", "Qe8", "Qh4", "Rb4"}},
      {"Ke4 ke5", White, {"Ke5"}},
      {"Ke4 kf5", White, {"Kf5"}},
      {"Ke4 ka8 pd5 pf5", White, {"Pf5", "Pd5"}},
      {"Ke4 ka8 pd3 pf3", White, {}},  // Black pawns attack downwards only
      {"ke5 Ka1 Pd4 Pf4", Black, {"Pf4", "Pd4"}},
      {"ke5 Ka1 Pd6", Black, {}},
      {"Ka1 ke4 nc3 nc5 nd2 nd6 nf2 nf6 ng3 ng5", Black, {}},
      {"ke4 Ka1 Nc3 Nc5 Nd2 Nd6 Nf2 Nf6 Ng3 Ng5", Black,
       {"Nf6", "Ng5", "Ng3", "Nf2", "Nd2", "Nc3", "Nc5", "Nd6"}},
      // Empty and marker cells do not stop a ray.
      {"Ke1 ka8 re8 .e3", White, {"Re8"}},
  };
  for (const AttackCase& c : cases) {
    SCOPED_TRACE(c.placement);
    PositionModel model;
    model.SetPosition(PlacedBoard(c.placement), 0);
    EXPECT_EQ(model.InCheck(c.side, false), !c.checkers.empty());
    EXPECT_EQ(model.CheckerCount(), 0);
    EXPECT_EQ(ListedCheckers(model, c.side), c.checkers);
  }
}

TEST(CheckDetection, AStaleKingSquareIsNotTrusted) {
  PositionModel model;
  ASSERT_FALSE(model.InCheck(White, false));  // caches e1
  ASSERT_EQ(PlayAllStrict(model, "e4 e5 Ke2 Qh4 Ke3"), "");
  // The king has left e1, the square cached first; the check is found on e3.
  ASSERT_EQ(PlayAllStrict(model, "Qf4+"), "");
  EXPECT_TRUE(model.InCheck(White, false));
  EXPECT_EQ(model.CachedKingSquare(White).file, 5);
  EXPECT_EQ(model.CachedKingSquare(White).rank, 3);
}

struct MateCase {
  const char* placement;  // nullptr: moves from the start
  const char* moves;
  uint8_t side;
  bool mate;
};

TEST(CheckDetection, MateOnlyWithoutFlightCaptureOrBlock) {
  const MateCase cases[] = {
      {nullptr, "f3 e5 g4 Qh4++", White, true},
      {nullptr, "f4 e5 g4 Qh4++", White, true},
      {nullptr, "e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7++", Black, true},
      // Without the bishop on c4 the king takes the queen.
      {"ra8 bc8 qd8 ke8 bf8 rh8 pa7 pb7 pc7 pd7 Qf7 pg7 ph7 nc6 nf6 pe5 Pe4 Ke1", "", Black, false},
      {nullptr, "e4 f6 Qh5+", Black, false},  // g7-g6 blocks
      // A checking knight or pawn that can be taken.
      {"ke8 rd8 bf8 pd7 pe7 pf7 Nd6 Kh1", "", Black, false},
      {"ke8 rd8 bf8 pd7 ne7 pf7 Nd6 Kh1", "", Black, true},
      {"ke8 qd8 bf8 pe7 pf7 Pd7 Nb6 Kh1", "", Black, false},
      {"ke8 nd8 bf8 pe7 pf7 Pd7 Nb6 Kh1", "", Black, true},
      // Double check: no capture or block helps.
      {"ke8 rd8 bf8 pd7 pf7 pc7 Re1 Nd6 Kh1", "", Black, true},
      // A block by the two-square advance needs the square between empty.
      {"Kh4 Ph3 Ph5 Pc2 pc3 ra4 rg8 ka8", "", White, true},
      {"Kh4 Ph3 Ph5 Pc2 ra4 rg8 ka8", "", White, false},
      {"Kh4 Ph3 Ph5 Pc3 ra4 rg8 ka8", "", White, false},
      {"Kh4 Ph3 Ph5 Pc1 ra4 rg8 ka8", "", White, true},
      // A bishop, rook or queen reaching the path blocks; so does a knight.
      {"Kh4 Ph3 Ph5 Ba1 pb2 ra4 rg8 ka8", "", White, true},
      {"Kh4 Ph3 Ph5 Be2 ra4 rg8 ka8", "", White, false},
      {"Kh4 Ph3 Ph5 Nd2 ra4 rg8 ka8", "", White, false},
      {"Kh4 Ph3 Ph5 Rd1 ra4 rg8 ka8", "", White, false},
      {"Kh4 Ph3 Ph5 Qa1 ra4 rg8 ka8", "", White, false},  // takes on a4
      // Black blocks with a pawn from its starting rank.
      {"kh5 ph6 ph4 pc7 Ra5 Rg1 Ka1", "", Black, false},
      {"kh5 ph6 ph4 pc7 Pc6 Ra5 Rg1 Ka1", "", Black, true},
  };
  for (const MateCase& c : cases) {
    SCOPED_TRACE(std::string(c.placement ? c.placement : "") + c.moves);
    PositionModel model;
    if (c.placement != nullptr) model.SetPosition(PlacedBoard(c.placement), c.side == White ? 0 : 1);
    ASSERT_EQ(PlayAllStrict(model, c.moves), "");
    ASSERT_TRUE(model.InCheck(c.side, false));
    Board before{};
    model.GetBoard(false, before);
    EXPECT_EQ(model.IsMate(c.side), c.mate);
    Board after{};
    model.GetBoard(false, after);
    EXPECT_TRUE(SameBoard(before, after));
  }
}

TEST(CheckDetection, MissingKingsAndImpossibleCallsAreFatal) {
  struct FatalCase {
    const char* placement;
    bool mateTest;
    int32_t reference;
  };
  const FatalCase cases[] = {
      {"ke8 Pe2", false, 5019},
      {"ke8 Pe2", true, 5040},
      {"Ka1 Pa2 Pb2 Nb1 ke8", true, 5050},  // no flight and no check
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.placement);
    PositionModel model;
    model.SetPosition(PlacedBoard(c.placement), 0);
    int32_t code = 0;
    EXPECT_EQ(FatalReference([&] { c.mateTest ? model.IsMate(White) : model.InCheck(White, false); }, &code),
              c.reference);
    EXPECT_EQ(code, 999);
  }
}

}  // namespace
