// Drives the board window for the window test script: shows a block of
// boards through PASSBOARDS, checks a screenshot of the window pixel by
// pixel, or asks the window to close as a window manager would.
//
//   board_window_probe show one|game [calls]
//       calls PASSBOARDS that many times in turn (default once)
//   board_window_probe check <screenshot.ppm> one|game <index> <enabled> <focus>
//       enabled: five 0/1 digits for "<<", "<", "OK", ">", ">>"; focus 0..4
//   board_window_probe delete <window id>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../board_blocks.h"
#include "bitmap_art.h"
#include "board_view.h"
#include "vellix.h"

namespace {

// One ply as blank-separated edits: "e2e4" moves a piece, "xd5" empties a
// square (the pawn taken en passant); castling moves king and rook.
void PlayPly(SquareCodes& codes, const std::string& ply) {
  for (std::size_t at = 0; at < ply.size(); at += 5) {
    const char* edit = ply.c_str() + at;
    if (edit[0] == 'x') {
      codes[SquareAt(std::string(edit + 1, 2))] = 0;
      at -= 2;  // "xd5" is one character shorter than a move
      continue;
    }
    int from = SquareAt(std::string(edit, 2)), to = SquareAt(std::string(edit + 2, 2));
    codes[to] = codes[from];
    codes[from] = 0;
  }
}

// An opening with an en-passant capture and castling on both sides.
const char* const kGame[] = {"e2e4", "g8f6", "e4e5", "d7d5", "e5d6 xd5", "e7d6", "g1f3",
                             "f8e7", "f1c4", "e8g8 h8f8", "e1g1 h1f1", "b8c6", "d2d4",
                             "c8g4", "b1c3", "d8d7", "c1e3", "a8e8", "d1d3", "c6b4"};

std::vector<SquareCodes> Boards(const std::string& which) {
  std::vector<SquareCodes> boards = {StartingCodes()};
  if (which == "game") {
    for (const char* ply : kGame) {
      boards.push_back(boards.back());
      PlayPly(boards.back(), ply);
    }
  }
  return boards;
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t At(int x, int y) const { return rgb[y * width + x]; }
};

// The next header field of a PPM, past blanks and "#" comment lines.
std::string PpmField(std::istream& in) {
  std::string field;
  while (in >> field && field[0] == '#') {
    std::getline(in, field);
  }
  return field;
}

bool ReadPpm(const char* path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  std::string magic = PpmField(in);
  image.width = std::atoi(PpmField(in).c_str());
  image.height = std::atoi(PpmField(in).c_str());
  int maxValue = std::atoi(PpmField(in).c_str());
  in.get();
  if (!in || magic != "P6" || maxValue != 255) return false;
  std::vector<unsigned char> bytes(3 * image.width * image.height);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) return false;
  image.rgb.resize(image.width * image.height);
  for (std::size_t i = 0; i < image.rgb.size(); ++i) {
    image.rgb[i] = bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2];
  }
  return true;
}

int failures = 0;

void Fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  ++failures;
}

// The board as the transfers should leave it, composed from the bitmaps.
Image ExpectedBoard(const BoardView& view) {
  Bitmap bitmaps[kBitmapCount];
  for (int i = 0; i < kBitmapCount; ++i) DecodeXpm(BitmapXpm(static_cast<BitmapId>(i)), bitmaps[i]);
  Image image;
  image.width = image.height = 265;
  image.rgb.assign(265 * 265, 0xFFFFFF);
  PaintList paint;
  PaintAllSquares(view, paint);
  for (int i = 0; i < paint.count; ++i) {
    const PaintOp& op = paint.ops[i];
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        uint32_t& pixel = image.rgb[(op.y + y) * 265 + op.x + x];
        uint32_t source = bitmaps[op.bitmap].rgb[y * 32 + x];
        if (op.kind == PaintCopy) pixel = source;
        if (op.kind == PaintAnd) pixel &= source;
        if (op.kind == PaintOr) pixel |= source;
      }
    }
  }
  return image;
}

bool IsPieceColour(uint32_t c, bool black) {
  return black ? (c == 0x800000 || c == 0xFF0000) : (c == 0x808000 || c == 0xFFFF00);
}
bool IsSquareColour(uint32_t c) { return c == 0x008080 || c == 0x00FFFF; }

void CheckBoard(const Image& shot, const BoardView& view) {
  Image expected = ExpectedBoard(view);
  int differing = 0;
  for (int y = 3; y < 259; ++y) {
    for (int x = 3; x < 259; ++x) differing += shot.At(x, y) != expected.At(x, y);
  }
  if (differing) Fail(std::to_string(differing) + " board pixels differ from the bitmaps");

  for (int rank = 1; rank <= 8; ++rank) {
    for (int file = 1; file <= 8; ++file) {
      int left = SquareLeft(file), top = SquareTop(rank);
      std::string name = std::string(1, static_cast<char>('a' + file - 1)) + std::to_string(rank);
      uint32_t want = IsDarkSquare(file, rank) ? 0x008080 : 0x00FFFF;
      if (shot.At(left + 1, top + 1) != want) Fail(name + " has the wrong square colour");
      if (shot.At(left, top) != 0 || shot.At(left + 31, top + 31) != 0) Fail(name + " is not framed in black");
      const GridCell& cell = view.grid[8 * (rank - 1) + file - 1];
      int pieceColour = 0, otherColour = 0, touching = 0;
      for (int y = 1; y < 31; ++y) {
        for (int x = 1; x < 31; ++x) {
          uint32_t c = shot.At(left + x, top + y);
          pieceColour += IsPieceColour(c, cell.colour == 'B');
          otherColour += IsPieceColour(c, cell.colour != 'B');
          if (!IsPieceColour(c, true) && !IsPieceColour(c, false)) continue;
          // A piece's colour never meets the square's: the outline lies between.
          touching += IsSquareColour(shot.At(left + x - 1, top + y)) || IsSquareColour(shot.At(left + x + 1, top + y)) ||
                      IsSquareColour(shot.At(left + x, top + y - 1)) || IsSquareColour(shot.At(left + x, top + y + 1));
        }
      }
      if (cell.piece == ' ' && (pieceColour || otherColour)) Fail(name + " should be empty");
      if (cell.piece != ' ' && (!pieceColour || otherColour)) Fail(name + " shows the wrong piece colour");
      if (touching) Fail(name + " has a piece without a black outline");
    }
  }
}

// Buttons sit at y 265, x 7 + 50 b, 50 x 20; the focus is a dotted frame 4 pixels in.
void CheckButtons(const Image& shot, const char* enabled, int focus) {
  const char* labels[] = {"<<", "<", "OK", ">", ">>"};
  for (int b = 0; b < 5; ++b) {
    int left = 7 + 50 * b, top = 265;
    int black = 0, grey = 0;
    for (int y = 5; y < 15; ++y) {
      for (int x = 6; x < 44; ++x) {
        black += shot.At(left + x, top + y) == 0x000000;
        grey += shot.At(left + x, top + y) == 0x808080;
      }
    }
    bool on = enabled[b] == '1';
    if (on && !black) Fail(std::string(labels[b]) + " should be enabled");
    if (!on && (black || !grey)) Fail(std::string(labels[b]) + " should be greyed");
    bool dotted = shot.At(left + 8, top + 4) == 0 && shot.At(left + 8, top + 15) == 0 &&
                  shot.At(left + 4, top + 8) == 0;
    if (dotted != (b == focus)) Fail(std::string(labels[b]) + (dotted ? " has" : " lacks") + " the focus");
  }
}

int Check(char** argv) {
  Image shot;
  if (!ReadPpm(argv[2], shot)) {
    std::printf("FAIL: cannot read %s\n", argv[2]);
    return 1;
  }
  if (shot.width != 265 || shot.height != 318) Fail("window is " + std::to_string(shot.width) + " x " + std::to_string(shot.height));
  if (failures) return 1;
  std::vector<uint8_t> block = MakeBlock(Boards(argv[3]));
  BoardView view;
  OpenView(view, block.data());
  view.index = static_cast<int16_t>(std::atoi(argv[4]));
  DecodeBoard(view);
  CheckBoard(shot, view);
  CheckButtons(shot, argv[5], std::atoi(argv[6]));
  return failures ? 1 : 0;
}

int Delete(const char* windowId) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::strtoul(windowId, nullptr, 0);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "show" && (argc == 3 || argc == 4)) {
    std::vector<uint8_t> block = MakeBlock(Boards(argv[2]));
    int calls = argc == 4 ? std::atoi(argv[3]) : 1;
    for (int i = 0; i < calls; ++i) std::printf("PASSBOARDS returned %d\n", PASSBOARDS(block.data()));
    return 0;
  }
  if (mode == "check" && argc == 7) return Check(argv);
  if (mode == "delete" && argc == 3) return Delete(argv[2]);
  std::fprintf(stderr, "usage: board_window_probe show|check|delete ...\n");
  return 2;
}
