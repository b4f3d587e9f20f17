/*
 * Feeds single move texts to Decode and checks the fields it leaves in the work area. Decode
 * judges the form of the text, not whether a piece could make the move, and takes the side to move
 * from the number of half-moves played. Resolve and Execute work on the same fields afterwards, so
 * leftovers from an earlier text would spoil a later move.
 */
#include "position/position_fixtures.h"

namespace {

struct DecodeCase {
  const char* text;
  bool accepted;
  int kind, fromFile, fromRank, toFile, toRank;
  int disambiguation, capture, promotion, castling, check, mate;
  const char* annotation;
};

// Fields: kind, from file, from rank, to file, to rank, disambiguation,
// capture, promotion, castling, check, mate, annotation.
const DecodeCase kCases[] = {
    {"e4", true, 1, 5, 0, 5, 4, 0, 0, 0, 0, 0, 0, "   "},
    {"exd5", true, 1, 5, 0, 4, 5, 0, 1, 0, 0, 0, 0, "   "},
    {"e8Q+", true, 1, 5, 0, 5, 8, 0, 0, 5, 0, 1, 0, "+  "},
    {"Nbd7", true, 2, 2, 0, 4, 7, 2, 0, 0, 0, 0, 0, "   "},
    {"R1e2", true, 4, 0, 1, 5, 2, 1, 0, 0, 0, 0, 0, "   "},
    {"Nbxd7", true, 2, 2, 0, 4, 7, 2, 1, 0, 0, 0, 0, "   "},
    {"Qxh7++", true, 5, 0, 0, 8, 7, 0, 1, 0, 0, 1, 1, "++ "},
    {"O-O-O!", true, 7, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, "!  "},
    {"0-0", true, 7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, "   "},
    {"0-0-0+", true, 7, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, "+  "},
    {"Nf3!?", true, 2, 0, 0, 6, 3, 0, 0, 0, 0, 0, 0, "!? "},
    {"Kxe2+!", true, 6, 0, 0, 5, 2, 0, 1, 0, 0, 1, 0, "+! "},
    {"Nf3Q", true, 2, 0, 0, 6, 3, 0, 0, 5, 0, 0, 0, "   "},
    {"exf8N", true, 1, 5, 0, 6, 8, 0, 1, 2, 0, 0, 0, "   "},
    {"b1R??", true, 1, 2, 0, 2, 1, 0, 0, 4, 0, 0, 0, "?? "},
    {"eZ", true, 1, 5, 0, 5, 'Z' - '0', 0, 0, 0, 0, 0, 0, "   "},
    // Only the first 8 characters count: the ninth would be a fourth sign.
    {"Nbxd7+!?!", true, 2, 2, 0, 4, 7, 2, 1, 0, 0, 1, 0, "+!?"},
};

// Mate is written ++ and not #, the promotion piece follows the square without =, and x comes
// after the disambiguation. A file or a rank may disambiguate but not both, so Nb3d7 is refused.
const char* const kMalformed[] = {
    "Ng1f3", "Kh", "e", "", "e8=Q", "exd6ep", "Qh5#", "Nf3!!!", "Nf3!+", "Nf3+++", "Nf3!!?+",
    "exd", "N3", "Nx3", "N1", "Nb3d7", "Nxbd7", "O-", "OO", "0-O", "nf3", "Ef3", "Nf3k", "e4+-",
};

TEST(MoveDecoding, ReadsEveryFormOfTheStrictNotation) {
  PositionModel model;
  for (const DecodeCase& c : kCases) {
    SCOPED_TRACE(c.text);
    // A rank character is not held to 1 to 8 here: eZ is accepted with rank 90 - 48 = 42 in ASCII,
    // and it is Resolve that refuses it with BadSquare.
    EXPECT_EQ(model.Decode(c.text), c.accepted);
    const MoveRecord& w = model.WorkArea();
    EXPECT_EQ(w.failed, 0);
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.side, White);
    EXPECT_EQ((std::array<int, 11>{w.pieceKind, w.fromFile, w.fromRank, w.toFile, w.toRank, w.disambiguation,
                                   w.capture, w.promotion, w.castling, w.checkMark, w.mateMark}),
              (std::array<int, 11>{c.kind, c.fromFile, c.fromRank, c.toFile, c.toRank, c.disambiguation,
                                   c.capture, c.promotion, c.castling, c.check, c.mate}));
    EXPECT_EQ(std::string(w.annotation, 3), c.annotation);
  }
}

TEST(MoveDecoding, RefusesEverythingElseAsBadNotation) {
  PositionModel model;
  for (const char* text : kMalformed) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(model.Decode(text));
    EXPECT_EQ(model.WorkArea().failed, 1);
    EXPECT_EQ(model.Status(), BadNotation);
  }
}

TEST(MoveDecoding, SideFollowsThePlyCountAndEachDecodeStartsClean) {
  PositionModel model;
  ASSERT_FALSE(model.Decode("Qh5#"));
  // This text fills capture, disambiguation and both marks, and the one before it set the failure;
  // none of that may survive into the decoding of e5.
  ASSERT_TRUE(model.Decode("Nbxd7++"));
  ASSERT_TRUE(PlayStrict(model, "e4"));
  ASSERT_TRUE(model.Decode("e5"));
  const MoveRecord& w = model.WorkArea();
  EXPECT_EQ(w.side, Black);
  EXPECT_EQ(w.failed + w.status + w.capture + w.disambiguation + w.checkMark + w.mateMark + w.enPassantCapture, 0);
  EXPECT_EQ(std::string(w.annotation, 3), "   ");
}

}  // namespace
