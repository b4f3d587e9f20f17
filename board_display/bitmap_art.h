#pragma once
// The library's pictures: the 20 board bitmaps and the window icon, kept as
// XPM text compiled into the library and decoded into plain RGB pixels.
#include <cstdint>
#include <vector>

#include "board_view.h"

constexpr int kBitmapPixels = 32;  // every bitmap and the icon are 32 x 32

struct Bitmap {
  uint32_t rgb[kBitmapPixels * kBitmapPixels];  // 0xRRGGBB, row by row from the top
  int colourCount;
};

const char* BitmapName(BitmapId id);
const char* const* BitmapXpm(BitmapId id);
const char* const* IconXpm();

// Decodes a 32 x 32 XPM of one character a pixel with "c #RRGGBB" colours;
// false when the text is not of that form.
bool DecodeXpm(const char* const* xpm, Bitmap& bitmap);

// The bitmap drawn size x size pixels (size at least 32), row by row: each
// pixel takes the colour of the bitmap's pixel under its centre. Neighbours
// stay neighbours, so a piece drawn through its mask keeps its outline.
std::vector<uint32_t> ScaledPixels(const Bitmap& bitmap, int size);
