/*
 * Ties each BitmapId to its name and its compiled-in XPM text, and turns such text into pixels. A
 * picture goes from BitmapXpm or IconXpm through DecodeXpm, which checks the text while filling a
 * Bitmap, and then through ScaledPixels for the size wanted. Nothing is cached here, so each call
 * to the last two does its work again.
 */
#include "bitmap_art.h"

#include <cstdio>
#include <cstring>

#include "resources/BishopMask.xpm"
#include "resources/BlackBishop.xpm"
#include "resources/BlackKing.xpm"
#include "resources/BlackKnight.xpm"
#include "resources/BlackPawn.xpm"
#include "resources/BlackQueen.xpm"
#include "resources/BlackRook.xpm"
#include "resources/ChessIcon.xpm"
#include "resources/KingMask.xpm"
#include "resources/KnightMask.xpm"
#include "resources/PawnMask.xpm"
#include "resources/QueenMask.xpm"
#include "resources/RookMask.xpm"
#include "resources/WhiteBishop.xpm"
#include "resources/WhiteKing.xpm"
#include "resources/WhiteKnight.xpm"
#include "resources/WhitePawn.xpm"
#include "resources/WhiteQueen.xpm"
#include "resources/WhiteRook.xpm"
#include "resources/black.xpm"
#include "resources/white.xpm"

namespace {

struct Resource {
  const char* name;
  const char* const* xpm;
};

// In BitmapId order.
constexpr Resource kResources[kBitmapCount] = {
    {"black", black_xpm},
    {"white", white_xpm},
    {"WhitePawn", WhitePawn_xpm},
    {"WhiteKnight", WhiteKnight_xpm},
    {"WhiteBishop", WhiteBishop_xpm},
    {"WhiteRook", WhiteRook_xpm},
    {"WhiteQueen", WhiteQueen_xpm},
    {"WhiteKing", WhiteKing_xpm},
    {"BlackPawn", BlackPawn_xpm},
    {"BlackKnight", BlackKnight_xpm},
    {"BlackBishop", BlackBishop_xpm},
    {"BlackRook", BlackRook_xpm},
    {"BlackQueen", BlackQueen_xpm},
    {"BlackKing", BlackKing_xpm},
    {"PawnMask", PawnMask_xpm},
    {"KnightMask", KnightMask_xpm},
    {"BishopMask", BishopMask_xpm},
    {"RookMask", RookMask_xpm},
    {"QueenMask", QueenMask_xpm},
    {"KingMask", KingMask_xpm},
};

// Sizes the two colour tables in DecodeXpm, which rejects a header asking for more before it fills
// them.
constexpr int kMaxColours = 16;

}  // namespace

// The id indexes the table unchecked, so it must lie below kBitmapCount.
const char* BitmapName(BitmapId id) { return kResources[id].name; }
const char* const* BitmapXpm(BitmapId id) { return kResources[id].xpm; }
const char* const* IconXpm() { return ChessIcon_xpm; }

// The first string is the header, then come the colour lines, then the pixel rows: with 4 colours,
// row 0 is xpm[5]. A failure in a later row leaves the earlier rows already written to the bitmap,
// so its contents count only after true.
bool DecodeXpm(const char* const* xpm, Bitmap& bitmap) {
  int width = 0, height = 0, colours = 0, perPixel = 0;
  if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4) return false;
  if (width != kBitmapPixels || height != kBitmapPixels || perPixel != 1) return false;
  if (colours < 1 || colours > kMaxColours) return false;

  char keys[kMaxColours];
  uint32_t values[kMaxColours];
  for (int i = 0; i < colours; ++i) {
    const char* line = xpm[1 + i];
    unsigned value = 0;
    // The key is the line's first character and may itself be a blank, so the scan starts after
    // it. A colour given by name instead of "#" and hex digits fails here.
    if (std::strlen(line) < 2 || std::sscanf(line + 1, " c #%6x", &value) != 1) return false;
    keys[i] = line[0];
    values[i] = value;
  }
  for (int y = 0; y < height; ++y) {
    const char* row = xpm[1 + colours + y];
    if (std::strlen(row) != static_cast<std::size_t>(width)) return false;
    for (int x = 0; x < width; ++x) {
      // Only the first `colours` keys are filled, so the search stops there; if a key occurs
      // twice, the first one wins.
      const char* key = static_cast<const char*>(std::memchr(keys, row[x], colours));
      if (!key) return false;
      bitmap.rgb[y * width + x] = values[key - keys];
    }
  }
  bitmap.colourCount = colours;
  return true;
}

std::vector<uint32_t> ScaledPixels(const Bitmap& bitmap, int size) {
  std::vector<uint32_t> pixels(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    // Centre of the target pixel in doubled units, which avoids fractions: at size 48, pixels 0, 1
    // and 2 read source rows 0, 1 and 1. The last pixel stays below 32, and size 32 copies one to
    // one.
    const int sourceY = (2 * y + 1) * kBitmapPixels / (2 * size);
    for (int x = 0; x < size; ++x) {
      const int sourceX = (2 * x + 1) * kBitmapPixels / (2 * size);
      pixels[static_cast<std::size_t>(y) * size + x] = bitmap.rgb[sourceY * kBitmapPixels + sourceX];
    }
  }
  return pixels;
}
