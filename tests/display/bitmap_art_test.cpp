/*
 * Checks the board's artwork pixel by pixel: the two squares, the six pieces in both colours,
 * their masks and the icon, as decoded from XPM text, and then the same bitmaps scaled up. The
 * tests on pieces, masks and scaling belong together, because a piece is shown by ANDing the
 * square with the mask and ORing the image over it. That works only while the image is black
 * outside the piece and the mask is black under it. Load and At are the shared way in.
 */
#include "bitmap_art.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// A failed decode is recorded but does not stop the test, since the fatal ASSERT macros need a
// function returning void; the caller then goes on with whatever the bitmap holds.
Bitmap Load(int id) {
  Bitmap bitmap;
  EXPECT_TRUE(DecodeXpm(BitmapXpm(static_cast<BitmapId>(id)), bitmap)) << BitmapName(static_cast<BitmapId>(id));
  return bitmap;
}

// Outside the bitmap everything reads as black, the background of the piece images, so the
// neighbour search below needs no special case at the borders.
uint32_t At(const Bitmap& b, int x, int y) {
  if (x < 0 || y < 0 || x >= kBitmapPixels || y >= kBitmapPixels) return kBlack;
  return b.rgb[y * kBitmapPixels + x];
}

TEST(BitmapArt, ResourceNames) {
  // The position in this list is the bitmap's id, so reordering the ids breaks the test even when
  // the names stay the same.
  const char* names[kBitmapCount] = {"black",      "white",      "WhitePawn",  "WhiteKnight", "WhiteBishop",
                                     "WhiteRook",  "WhiteQueen", "WhiteKing",  "BlackPawn",   "BlackKnight",
                                     "BlackBishop", "BlackRook", "BlackQueen", "BlackKing",   "PawnMask",
                                     "KnightMask", "BishopMask", "RookMask",   "QueenMask",   "KingMask"};
  for (int i = 0; i < kBitmapCount; ++i) EXPECT_STREQ(BitmapName(static_cast<BitmapId>(i)), names[i]);
}

TEST(BitmapArt, SquaresAreFramedFieldsOfTheirColour) {
  const uint32_t fills[2] = {0x008080, 0x00FFFF};  // dark cyan, bright cyan
  for (int id : {DarkSquareBitmap, LightSquareBitmap}) {
    Bitmap b = Load(id);
    for (int y = 0; y < kBitmapPixels; ++y) {
      for (int x = 0; x < kBitmapPixels; ++x) {
        bool frame = x == 0 || y == 0 || x == kBitmapPixels - 1 || y == kBitmapPixels - 1;
        // The id itself picks the fill, so this relies on the dark square being 0 and the light
        // one 1.
        ASSERT_EQ(At(b, x, y), frame ? kBlack : fills[id]) << BitmapName(static_cast<BitmapId>(id)) << " " << x << "," << y;
      }
    }
  }
}

// Each piece in its two colours over black; its mask is white except the
// piece grown by one pixel on every side.
TEST(BitmapArt, PiecesAndTheirMasks) {
  const std::set<uint32_t> colours[2] = {{kBlack, 0x808000, 0xFFFF00}, {kBlack, 0x800000, 0xFF0000}};
  for (int piece = 0; piece < 6; ++piece) {
    // Adding piece to the pawn's id relies on the three groups keeping one order: pawn, knight,
    // bishop, rook, queen, king. With piece 1 the three loads are the white knight, the black
    // knight and the knight's mask.
    Bitmap white = Load(WhitePawnBitmap + piece);
    Bitmap black = Load(BlackPawnBitmap + piece);
    Bitmap mask = Load(PawnMaskBitmap + piece);
    std::string name = BitmapName(static_cast<BitmapId>(PawnMaskBitmap + piece));
    int body = 0, lit = 0;
    for (int y = 0; y < kBitmapPixels; ++y) {
      for (int x = 0; x < kBitmapPixels; ++x) {
        uint32_t w = At(white, x, y), b = At(black, x, y);
        ASSERT_TRUE(colours[0].count(w)) << name << " White " << x << "," << y;
        ASSERT_TRUE(colours[1].count(b)) << name << " Black " << x << "," << y;
        // One mask serves both colours, so it can fit only if their shapes agree.
        ASSERT_EQ(w == kBlack, b == kBlack) << name << ": both colours share one shape";
        body += w != kBlack;
        lit += w == 0xFFFF00;
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy) {
          // The pixel itself and its eight neighbours are looked at, so a single piece pixel makes
          // a block of three by three black in the mask.
          for (int dx = -1; dx <= 1; ++dx) near = near || At(white, x + dx, y + dy) != kBlack;
        }
        ASSERT_EQ(At(mask, x, y), near ? kBlack : kWhite) << name << " " << x << "," << y;
      }
    }
    // An empty image with an all-white mask would pass the checks above; these two minimums rule
    // it out.
    EXPECT_GT(body, 100) << name;
    EXPECT_GT(lit, 10) << name << " has highlights";
    // The outline stays off the square's frame.
    for (int i = 0; i < kBitmapPixels; ++i) {
      // As the mask is the piece grown by one, white in row 0 means that the piece has no pixel in
      // rows 0 and 1; the other sides follow likewise.
      EXPECT_EQ(At(mask, i, 0), kWhite);
      EXPECT_EQ(At(mask, 0, i), kWhite);
      EXPECT_EQ(At(mask, i, kBitmapPixels - 1), kWhite);
      EXPECT_EQ(At(mask, kBitmapPixels - 1, i), kWhite);
    }
  }
}

// Every piece laid through its mask on either square, at sizes from the
// bitmaps' own up: the square keeps a black frame round its colour, and
// the piece's colour never meets the square's, the outline lies between.
TEST(ScaledPixels, PiecesKeepTheirOutlineAtEverySize) {
  // 32 and 64 are whole multiples of the bitmap's size; the others make source pixels cover uneven
  // numbers of target pixels.
  for (int size : {32, 33, 47, 64, 75, 100}) {
    for (int square : {DarkSquareBitmap, LightSquareBitmap}) {
      const std::vector<uint32_t> field = ScaledPixels(Load(square), size);
      // The middle pixel, (16, 16) at size 32, lies well inside the frame and so has the square's
      // own colour.
      const uint32_t fill = field[size * (size / 2) + size / 2];
      for (int piece = 0; piece < 6; ++piece) {
        const std::vector<uint32_t> mask = ScaledPixels(Load(PawnMaskBitmap + piece), size);
        const std::vector<uint32_t> image = ScaledPixels(Load(BlackPawnBitmap + piece), size);
        std::vector<uint32_t> shown(field.size());
        int pieceArea = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
          // On the bright square 0x00FFFF, a white mask pixel with black image keeps 0x00FFFF.
          // Under the piece the mask clears it to 0 and the image gives 0xFF0000; without the mask
          // the OR would give 0xFFFFFF.
          shown[i] = (field[i] & mask[i]) | image[i];
          pieceArea += image[i] != kBlack;
        }
        const std::string name = std::string(BitmapName(static_cast<BitmapId>(piece + PawnMaskBitmap))) + " at " +
                                 std::to_string(size);
        // The piece covers about the share of the square it does at 32.
        EXPECT_GT(pieceArea, size * size / 10) << name;
        for (int y = 0; y < size; ++y) {
          for (int x = 0; x < size; ++x) {
            const uint32_t c = shown[y * size + x];
            const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            if (edge) {
              ASSERT_EQ(c, kBlack) << name << " frame at " << x << "," << y;
            }
            // Edge pixels were just asserted black and are skipped here, so the four neighbours
            // read below stay inside the image. Diagonal contact is not checked.
            if (c == kBlack || c == fill) continue;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
              ASSERT_NE(shown[(y + dy) * size + x + dx], fill) << name << " at " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST(ScaledPixels, AtThirtyTwoTheBitmapItself) {
  const Bitmap knight = Load(WhitePawnBitmap + 1);
  EXPECT_EQ(ScaledPixels(knight, kBitmapPixels),
            std::vector<uint32_t>(knight.rgb, knight.rgb + kBitmapPixels * kBitmapPixels));
  // At twice the size each pixel becomes a block of two by two.
  const std::vector<uint32_t> twice = ScaledPixels(knight, 2 * kBitmapPixels);
  for (int y = 0; y < 2 * kBitmapPixels; ++y) {
    for (int x = 0; x < 2 * kBitmapPixels; ++x) {
      // Columns 10 and 11 both show source column 5, with no blending between neighbours.
      ASSERT_EQ(twice[y * 2 * kBitmapPixels + x], At(knight, x / 2, y / 2)) << x << "," << y;
    }
  }
}

TEST(BitmapArt, IconHasAtMostSixteenColours) {
  Bitmap icon;
  ASSERT_TRUE(DecodeXpm(IconXpm(), icon));
  EXPECT_LE(icon.colourCount, 16);
  std::set<uint32_t> used(icon.rgb, icon.rgb + kBitmapPixels * kBitmapPixels);
  // Keeps a blank or two-coloured icon from passing the upper limit alone.
  EXPECT_GE(used.size(), 3u);
}

TEST(DecodeXpm, RejectsMalformedText) {
  // These three arrays end after the colour line, so the decoder must refuse them before it reads
  // a pixel row.
  static const char* const wrongSize[] = {"16 16 1 1", ". c #000000"};
  static const char* const twoChars[] = {"32 32 1 2", ".. c #000000"};
  static const char* const badColour[] = {"32 32 1 1", ". c black"};
  std::string row(32, '.'), shortRow(31, '.'), unknown = std::string(31, '.') + "x";
  // One header, one colour and 32 rows make 34 entries; this text must decode, so that each later
  // refusal comes from the one row changed.
  const char* good[34] = {"32 32 1 1", ". c #000000"};
  for (int i = 0; i < 32; ++i) good[2 + i] = row.c_str();
  Bitmap b;
  EXPECT_TRUE(DecodeXpm(good, b));
  EXPECT_FALSE(DecodeXpm(wrongSize, b));
  EXPECT_FALSE(DecodeXpm(twoChars, b));
  EXPECT_FALSE(DecodeXpm(badColour, b));
  good[5] = shortRow.c_str();
  EXPECT_FALSE(DecodeXpm(good, b));
  // Entry 5 is the fourth row; it has its 32 characters again, and only the undeclared x is wrong.
  good[5] = unknown.c_str();
  EXPECT_FALSE(DecodeXpm(good, b));
}

}  // namespace
