/*
 * Checks how Resolve turns a decoded text into a concrete move: it finds the one piece of the side
 * to move that can reach the target and writes its square into the work area, or refuses with a
 * status naming the reason. Castling is judged separately by rights, free squares and attacked
 * squares. Whatever the outcome, the board must stay as it was, since making the move is left to
 * Execute.
 */
#include <vector>

#include "position/position_fixtures.h"

namespace {

struct ResolveCase {
  const char* placement;  // nullptr: the starting position
  int16_t plyCount;       // side to move: White when even
  const char* text;
  int status;
  const char* from;  // origin square when resolved
};

// Returns 0 for a resolved move, else the status Resolve left. The 1000 added after a failed
// Decode makes a misspelt text in a table fail its row instead of passing for a refusal by
// Resolve.
int ResolveStatus(PositionModel& model, const char* text) {
  if (!model.Decode(text)) return model.Status() + 1000;  // not even decoded
  return model.Resolve() ? 0 : model.Status();
}

// Rows with more than one fault pin down the order of the tests. With rooks on a1 and h1 and an
// enemy knight on d1, Rd1 is ambiguous and also lacks its x, and CaptureNotMarked is reported;
// only Rxd1 gets as far as AmbiguousMove. Black's b1 onto an occupied square reports
// PawnTargetOccupied ahead of the missing promotion. A hint that both rooks share, as in R1d1, is
// told apart from one that is not needed, as in Raa2, where a single rook reaches the square.
const ResolveCase kCases[] = {
    // From the starting position.
    {nullptr, 0, "e4", 0, "e2"},
    {nullptr, 0, "e3", 0, "e2"},
    {nullptr, 0, "e5", NoPawnBehind, nullptr},
    {nullptr, 0, "Nf3", 0, "g1"},
    {nullptr, 0, "Ngf3", NeedlessDisambiguation, nullptr},
    {nullptr, 0, "Nd2", OwnPieceOnTarget, nullptr},
    {nullptr, 0, "Bc4", PathBlocked, nullptr},
    {nullptr, 0, "Bb5", PathBlocked, nullptr},
    {nullptr, 0, "Qh5", PathBlocked, nullptr},
    {nullptr, 0, "Ke2", OwnPieceOnTarget, nullptr},
    {nullptr, 0, "O-O", CastlingPathOccupied, nullptr},
    {nullptr, 0, "O-O-O", CastlingPathOccupied, nullptr},
    {nullptr, 0, "Nxf3", CaptureOnEmpty, nullptr},
    {nullptr, 0, "e3Q", PromotionNotAllowed, nullptr},
    {nullptr, 0, "Nf3Q", PromotionByNonPawn, nullptr},
    {nullptr, 0, "eZ", BadSquare, nullptr},
    {nullptr, 0, "Na4", NoPieceCanMove, nullptr},
    {nullptr, 0, "Kd3", NoPieceCanMove, nullptr},
    {nullptr, 0, "exd3", CaptureOnEmpty, nullptr},
    {nullptr, 0, "Qxd2", OwnPieceOnTarget, nullptr},
    {nullptr, 0, "Qxd7", PathBlocked, nullptr},
    {nullptr, 0, "Rh3", PathBlocked, nullptr},
    {nullptr, 1, "Nf6", 0, "g8"},
    {nullptr, 1, "e5", 0, "e7"},
    {nullptr, 1, "e4", NoPawnBehind, nullptr},
    // Two rooks on the first rank.
    {"Ra1 Rh1 Ke2 ke8", 0, "Rd1", AmbiguousMove, nullptr},
    {"Ra1 Rh1 Ke2 ke8", 0, "Rad1", 0, "a1"},
    {"Ra1 Rh1 Ke2 ke8", 0, "Rhd1", 0, "h1"},
    {"Ra1 Rh1 Ke2 ke8", 0, "R1d1", DisambiguationShared, nullptr},
    {"Ra1 Rh1 Ke2 ke8", 0, "Rcd1", BadSquare, nullptr},
    {"Ra1 Rh1 Ke2 ke8", 0, "Raa2", NeedlessDisambiguation, nullptr},
    {"Ra1 Rh1 Ke2 ke8 nd1", 0, "Rd1", CaptureNotMarked, nullptr},
    {"Ra1 Rh1 Ke2 ke8 nd1", 0, "Rxd1", AmbiguousMove, nullptr},
    {"Ra1 Rh1 Ke2 ke8", 0, "Rxd1", CaptureOnEmpty, nullptr},
    // Rooks on one file are told apart by rank.
    {"Ra1 Ra5 Ke2 ke8", 0, "R5a3", 0, "a5"},
    {"Ra1 Ra5 Ke2 ke8", 0, "Raa3", DisambiguationShared, nullptr},
    // A rook behind another piece is hidden, not absent.
    {"Ra1 Bc1 Ke2 ke8", 0, "Rd1", PathBlocked, nullptr},
    {"Ra1 nc1 Ke2 ke8", 0, "Rd1", PathBlocked, nullptr},
    {"Ba1 Ke2 ke8", 0, "Rd1", NoPieceCanMove, nullptr},
    // Queens walk the diagonals first.
    {"Qa4 Qd4 Kh1 ke8", 0, "Qd1", AmbiguousMove, nullptr},
    {"Qa4 Ke2 ke8", 0, "Qd1", 0, "a4"},
    // Knights: two candidates, one given by file.
    {"Nb8 Nf6 Ke2 ke8", 0, "Nd7", AmbiguousMove, nullptr},
    {"Nb8 Nf6 Ke2 ke8", 0, "Nfd7", 0, "f6"},
    {"Nb8 Nb6 Ke2 ke8", 0, "N8d7", 0, "b8"},
    {"Nb8 Nb6 Ke2 ke8", 0, "Nbd7", DisambiguationShared, nullptr},
    // Kings.
    {"Ke2 ke8", 0, "Kd3", 0, "e2"},
    {"Ke2 ke8", 0, "Ked3", NeedlessDisambiguation, nullptr},
    {"Ke1 ke8", 0, "Kg1", NoPieceCanMove, nullptr},
    {"Ke1 ke8 pd2", 0, "Kd2", CaptureNotMarked, nullptr},
    {"Ke1 ke8 pd2", 0, "Kxd2", 0, "e1"},
    // Pawns.
    {"Ke1 ke8 pd4 .c3 Pc4", 1, "dxc3", 0, "d4"},
    {"Ke1 ke8 pd4 Pc4", 1, "exd3", CaptureOnEmpty, nullptr},
    {"Ke1 ke8 pd4 :c6 pc5", 1, "dxc6", CaptureOnEmpty, nullptr},  // own marker
    {"Ke1 ke8 pd4 Pc3", 1, "dxc3", 0, "d4"},
    {"Ke1 ke8 pd4 Pc3", 1, "fxc3", NoPieceCanMove, nullptr},
    {"Ke1 ke8 pd4 pc3", 1, "dxc3", OwnPieceOnTarget, nullptr},
    {"Ke1 ke8 Pb7", 0, "b8", PromotionMissing, nullptr},
    {"Ke1 ke8 Pb7", 0, "b8Q", 0, "b7"},
    {"Ke1 ke8 Pb7 rc8", 0, "bxc8N", 0, "b7"},
    {"Ke1 ke8 Pb7 rc8", 0, "bxc8", PromotionMissing, nullptr},
    {"Ke1 ke8 Pb7 nb8", 0, "b8Q", PawnTargetOccupied, nullptr},
    {"Ke1 kh8 Pb2 nb3", 0, "b4", PathBlocked, nullptr},
    {"Ke1 kh8 Pb2 pb3", 0, "b4", PathBlocked, nullptr},
    {"Ke1 kh8 Pb2", 0, "b5", NoPawnBehind, nullptr},
    {"Ke1 kh8 Pc2", 0, "b4", NoPawnOnOrigin, nullptr},
    {"Ke1 kh8 Pb3", 0, "b4", 0, "b3"},
    {"Ke1 kh8 rb1", 0, "axb1Q", NoPawnOnOrigin, nullptr},
    {"Ke1 kh8 Pa2 rb3", 0, "axb3", 0, "a2"},
    {"Ke1 kh8 Pa2 rb3", 0, "axb3Q", PromotionNotAllowed, nullptr},
    {"Ke1 kh8 Pa3 rb4", 0, "cxb4", NoPawnOnOrigin, nullptr},
    {"Ke1 kh8 Pb1", 1, "b1", PawnTargetOccupied, nullptr},
    {"Ke1 ka1 pa2", 1, "a1Q", PawnTargetOccupied, nullptr},
    {"Ke1 kh8 pa2", 1, "a1R", 0, "a2"},
};

TEST(MoveResolution, FindsTheOriginOrTheExactRefusal) {
  for (const ResolveCase& c : kCases) {
    SCOPED_TRACE(std::string(c.placement ? c.placement : "start") + " / " + c.text);
    PositionModel model;
    if (c.placement != nullptr) {
      model.SetPosition(PlacedBoard(c.placement), c.plyCount);
    } else if (c.plyCount == 1) {
      // The ply count goes in through SetPosition together with a board, so the starting board is
      // read out and put back with count 1, which makes Black the side to move.
      Board start{};
      model.GetBoard(false, start);
      model.SetPosition(start, 1);
    }
    Board before{};
    model.GetBoard(false, before);
    // Check marks are not judged at this stage: a1R attacks the king on e1 along the empty first
    // rank and still resolves with status 0 without a plus sign.
    EXPECT_EQ(ResolveStatus(model, c.text), c.status);
    EXPECT_EQ(model.WorkArea().failed, c.status == 0 ? 0 : 1);
    if (c.from != nullptr) {
      // Files and ranks count from 1, so g1 is compared as file 7 and rank 1.
      EXPECT_EQ(model.WorkArea().fromFile, c.from[0] - 'a' + 1);
      EXPECT_EQ(model.WorkArea().fromRank, c.from[1] - '0');
    }
    Board after{};
    model.GetBoard(false, after);
    EXPECT_TRUE(SameBoard(before, after));
  }
}

// The order is that of the search around the target. Knight jumps run clockwise from one file
// right and two ranks up: for d4 that is e6, f5, f3, e2, c2, b3, b5, c6, while for d7 the list
// starts at f8 because e9 is off the board. On the first rank h1 comes before a1, and the queen on
// the diagonal, a4, before the one on the file, d4.
TEST(MoveResolution, AmbiguousMoveListsTheCandidatesInOrderFound) {
  struct ListCase {
    const char* placement;
    const char* text;
    std::vector<std::string> candidates;
  };
  const ListCase cases[] = {
      {"Ra1 Rh1 Ke2 ke8", "Rd1", {"h1", "a1"}},
      {"Qa4 Qd4 Kh1 ke8", "Qd1", {"a4", "d4"}},
      {"Nb8 Nf6 Ke2 ke8", "Nd7", {"f6", "b8"}},
      {"Ne5 Nc5 Nb6 Nf6 Nb8 Nf8 Ke2 kh1", "Nd7", {"f8", "f6", "e5", "c5", "b6", "b8"}},
      {"Nc6 Nb5 Nb3 Nc2 Ne2 Nf3 Nf5 Ne6 Ka1 kh8", "Nd4", {"e6", "f5", "f3", "e2", "c2", "b3", "b5", "c6"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.text);
    PositionModel model;
    model.SetPosition(PlacedBoard(c.placement), 0);
    ASSERT_EQ(ResolveStatus(model, c.text), AmbiguousMove);
    int16_t count = 0;
    CandidateList list{};
    // The list is read after an AmbiguousMove refusal, and count tells how many of its entries to
    // use.
    model.GetCandidates(count, list);
    std::vector<std::string> found;
    for (int i = 0; i < count; ++i) found.push_back({static_cast<char>('a' + list[i].file - 1), static_cast<char>('0' + list[i].rank)});
    EXPECT_EQ(found, c.candidates);
  }
}

struct CastlingCase {
  const char* moves;  // strict moves played before the castling
  const char* text;
  int status;
};

// A king or rook that has returned to its square has still lost the right, and the right is kept
// for each rook. After the a-rook has moved, O-O-O is refused for that reason, while O-O in the
// same position gets on to the path and fails on the pieces at f1 and g1.
TEST(MoveResolution, CastlingNeedsRightsAFreePathAndNoAttackedSquare) {
  const CastlingCase cases[] = {
      {"e4 e5 Nf3 Nc6 Bc4 Nf6", "O-O", 0},
      {"e4 e5 Nf3 Nc6 Bc4 Bc5 d3 Nf6 c3", "O-O", 0},  // Black castles
      {"e4 e5 Nf3 Nc6 Bc4 Nf6 Ke2 Bc5 Ke1 d6", "O-O", CastlingRightLost},
      {"e4 e5 Nf3 Nc6 Bc4 Nf6 Rg1 Bc5 Rh1 d6", "O-O", CastlingRightLost},
      {"d4 d5 Nc3 Nc6 Bf4 Bf5 Qd2 Qd7 Rb1 e6 Ra1 a6", "O-O-O", CastlingRightLost},
      {"d4 d5 Nc3 Nc6 Bf4 Bf5 Qd2 Qd7 Rb1 e6 Ra1 a6", "O-O", CastlingPathOccupied},
      {"d4 d5 Nc3 Nc6 Bf4 Bf5 Qd2 Qd7", "O-O-O", 0},
      {"d4 d5 Nc3 Nc6 Bf4 Bf5 Nb1 Qd7", "O-O-O", CastlingPathOccupied},
  };
  for (const CastlingCase& c : cases) {
    SCOPED_TRACE(std::string(c.moves) + " / " + c.text);
    PositionModel model;
    ASSERT_EQ(PlayAllStrict(model, c.moves), "");
    EXPECT_EQ(ResolveStatus(model, c.text), c.status);
  }
}

// A placed position has its castling rights whole, so the refusals here come from attacks. One on
// the king's own square gives KingLeftInCheck; the square it crosses and the one it lands on both
// give CastlingThroughCheck, as rf5 and rg5 do for O-O. An attacked rook is no obstacle, hence 0
// with rh5. The knight on g3 separates the two sides: it reaches f1 and stops O-O, but touches no
// square the king needs for O-O-O.
TEST(MoveResolution, CastlingIsRefusedInCheckThroughCheckAndIntoCheck) {
  struct PlacedCastling {
    const char* placement;
    int16_t plyCount;
    const char* text;
    int status;
  };
  const PlacedCastling cases[] = {
      {"Ke1 Rh1 Ra1 ke8 re5", 0, "O-O", KingLeftInCheck},
      {"Ke1 Rh1 Ra1 ke8 rf5", 0, "O-O", CastlingThroughCheck},
      {"Ke1 Rh1 Ra1 ke8 rg5", 0, "O-O", CastlingThroughCheck},
      {"Ke1 Rh1 Ra1 ke8 rh5", 0, "O-O", 0},
      {"Ke1 Rh1 Ra1 ke8 rd5", 0, "O-O-O", CastlingThroughCheck},
      {"Ke1 Rh1 Ra1 ke8 rc5", 0, "O-O-O", CastlingThroughCheck},
      {"Ke1 Rh1 Ra1 ke8 rb5", 0, "O-O-O", 0},  // b1 may be attacked
      {"Ke1 Rh1 Ra1 ke8 rb5", 0, "O-O", 0},
      {"Ke1 Rh1 Ra1 ke8 bh3", 0, "O-O", CastlingThroughCheck},
      {"Ke1 Rh1 Ra1 ke8 ng3", 0, "O-O-O", 0},
      {"Ke1 Rh1 Ra1 ke8 ng3", 0, "O-O", CastlingThroughCheck},
      {"Ke1 kh8 Rh1", 0, "O-O", 0},
      {"Ke1 kh8 Ra1", 0, "0-0-0", 0},
      {"ke8 Kd3 rh8 ra8 Ba6", 1, "O-O-O", CastlingThroughCheck},
      {"ke8 Kd3 rh8 ra8 Ba6", 1, "O-O", 0},
      {"ke8 Kd3 rh8 ra8 Bb4", 1, "O-O", CastlingThroughCheck},
      {"ke8 Kd3 rh8 ra8 Bb4", 1, "O-O-O", 0},
      {"ke8 Kd3 rh8 ra8 Ba4", 1, "O-O-O", KingLeftInCheck},
  };
  for (const PlacedCastling& c : cases) {
    SCOPED_TRACE(std::string(c.placement) + " / " + c.text);
    PositionModel model;
    model.SetPosition(PlacedBoard(c.placement), c.plyCount);
    Board before{};
    model.GetBoard(false, before);
    EXPECT_EQ(ResolveStatus(model, c.text), c.status);
    // This holds for the rows with status 0 too: a castling that resolves has not yet moved king
    // or rook.
    Board after{};
    model.GetBoard(false, after);
    EXPECT_TRUE(SameBoard(before, after));
  }
}

TEST(MoveResolution, UnknownPieceKindIsAFatalLogicError) {
  PositionModel model;
  ASSERT_TRUE(model.Decode("e4"));
  // No text decodes to another kind; only a damaged work area can hold one.
  auto& work = const_cast<MoveRecord&>(model.WorkArea());
  // The reference points at the work area that Resolve reads, and 9 lies outside the kinds 1 to 7,
  // castling being the last, that decoding yields.
  work.pieceKind = 9;
  int32_t code = 0;
  EXPECT_EQ(FatalReference([&] { model.Resolve(); }, &code), 5060);
  EXPECT_EQ(code, 999);
}

}  // namespace
