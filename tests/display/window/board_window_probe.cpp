// Drives the board window for the window test script: shows a block of
// boards through PASSBOARDS, checks a screenshot of the window pixel by
// pixel, or asks the window to close as a window manager would.
//
//   board_window_probe show one|game|plain [calls]
//       calls PASSBOARDS that many times in turn (default once); "game" is
//       a block that carries its moves, "plain" the same boards without
//   board_window_probe check <screenshot.ppm> one|game|plain <index> <enabled> <focus> <caption>
//       enabled: five 0/1 digits for "<<", "<", "OK", ">", ">>"; focus 0..4
//   board_window_probe caption <screenshot.ppm> <caption>
//       the caption, rank numbers and file letters alone, for the program's blocks
//   board_window_probe lower-right <screenshot.ppm>
//       the lower right quarter of the window shows the board's squares
//   board_window_probe delete <window id>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../board_blocks.h"
#include "bitmap_art.h"
#include "board_layout.h"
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

// An opening with an en-passant capture and castling on both sides: each
// ply's move as written and its edits.
const char* const kGame[][2] = {
    {"e4", "e2e4"},  {"Nf6", "g8f6"},  {"e5", "e4e5"},   {"d5", "d7d5"}, {"exd6", "e5d6 xd5"},
    {"exd6", "e7d6"}, {"Nf3", "g1f3"}, {"Be7", "f8e7"},  {"Bc4", "f1c4"}, {"O-O", "e8g8 h8f8"},
    {"O-O", "e1g1 h1f1"}, {"Nc6", "b8c6"}, {"d4", "d2d4"}, {"Bg4", "c8g4"}, {"Nc3", "b1c3"},
    {"Qd7", "d8d7"}, {"Be3", "c1e3"},  {"Rae8", "a8e8"}, {"Qd3", "d1d3"}, {"Nb4", "c6b4"}};

std::vector<SquareCodes> Boards(const std::string& which) {
  std::vector<SquareCodes> boards = {StartingCodes()};
  if (which != "one") {
    for (const auto& ply : kGame) {
      boards.push_back(boards.back());
      PlayPly(boards.back(), ply[1]);
    }
  }
  return boards;
}

std::vector<uint8_t> Block(const std::string& which) {
  if (which != "game") return MakeBlock(Boards(which));
  std::vector<std::string> moves;
  for (const auto& ply : kGame) moves.push_back(ply[0]);
  return MakeBlockWithMoves(Boards(which), moves);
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

// The board as the transfers should leave it, composed from the bitmaps
// drawn at the square's size, in an image of the window's size.
Image ExpectedBoard(const BoardView& view, const Image& shot) {
  const int size = view.geometry.size;
  std::vector<uint32_t> bitmaps[kBitmapCount];
  for (int i = 0; i < kBitmapCount; ++i) {
    Bitmap bitmap;
    DecodeXpm(BitmapXpm(static_cast<BitmapId>(i)), bitmap);
    bitmaps[i] = ScaledPixels(bitmap, size);
  }
  Image image;
  image.width = shot.width;
  image.height = shot.height;
  image.rgb.assign(image.width * image.height, 0xFFFFFF);
  PaintList paint;
  PaintAllSquares(view, paint);
  for (int i = 0; i < paint.count; ++i) {
    const PaintOp& op = paint.ops[i];
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        uint32_t& pixel = image.rgb[(op.y + y) * image.width + op.x + x];
        uint32_t source = bitmaps[op.bitmap][y * size + x];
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
  Image expected = ExpectedBoard(view, shot);
  const SquareGeometry& board = view.geometry;
  const int size = board.size;
  int differing = 0;
  for (int y = board.top; y < board.top + 8 * size; ++y) {
    for (int x = board.left; x < board.left + 8 * size; ++x) differing += shot.At(x, y) != expected.At(x, y);
  }
  if (differing) Fail(std::to_string(differing) + " board pixels differ from the bitmaps");

  for (int rank = 1; rank <= 8; ++rank) {
    for (int file = 1; file <= 8; ++file) {
      int left = SquareLeft(board, file), top = SquareTop(board, rank);
      std::string name = std::string(1, static_cast<char>('a' + file - 1)) + std::to_string(rank);
      uint32_t want = IsDarkSquare(file, rank) ? 0x008080 : 0x00FFFF;
      // The frame grows with the square: the field begins where it ends.
      int in = 1;
      while (in < size / 2 && shot.At(left + in, top + in) == 0) ++in;
      if (shot.At(left + in, top + in) != want) Fail(name + " has the wrong square colour");
      if (shot.At(left, top) != 0 || shot.At(left + size - 1, top + size - 1) != 0) Fail(name + " is not framed in black");
      const GridCell& cell = view.grid[8 * (rank - 1) + file - 1];
      int pieceColour = 0, otherColour = 0, touching = 0;
      for (int y = 1; y < size - 1; ++y) {
        for (int x = 1; x < size - 1; ++x) {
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

// Buttons of 50 x 20 side by side; the focus is a dotted frame 4 pixels in.
void CheckButtons(const Image& shot, const BoardLayout& layout, const char* enabled, int focus) {
  const char* labels[] = {"<<", "<", "OK", ">", ">>"};
  for (int b = 0; b < 5; ++b) {
    int left = layout.buttonsLeft + 50 * b, top = layout.buttonsTop;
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

// The black pixels of a part of an image, cut to the smallest rectangle
// that holds them all: one row of '#' and '.' a line.
std::string InkIn(const Image& image, int left, int top, int width, int height) {
  int x0 = width, x1 = -1, y0 = height, y1 = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (image.At(left + x, top + y) != 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  std::string ink;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) ink += image.At(left + x, top + y) == 0 ? '#' : '.';
    ink += '\n';
  }
  return ink;
}

// The black pixels of text as the display draws it in the font "fixed".
std::string InkOfText(Display* d, const std::string& text) {
  XFontStruct* font = XLoadQueryFont(d, "fixed");
  if (!font) return "(no font \"fixed\")";
  const int screen = DefaultScreen(d);
  const int width = XTextWidth(font, text.data(), static_cast<int>(text.size())) + 2;
  const int height = font->ascent + font->descent + 2;
  Pixmap pixmap = XCreatePixmap(d, RootWindow(d, screen), width, height, DefaultDepth(d, screen));
  GC gc = XCreateGC(d, pixmap, 0, nullptr);
  XSetForeground(d, gc, WhitePixel(d, screen));
  XFillRectangle(d, pixmap, gc, 0, 0, width, height);
  XSetForeground(d, gc, BlackPixel(d, screen));
  XSetFont(d, gc, font->fid);
  XDrawString(d, pixmap, gc, 1, 1 + font->ascent, text.data(), static_cast<int>(text.size()));
  XImage* drawn = XGetImage(d, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
  Image image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.rgb.push_back(XGetPixel(drawn, x, y) == BlackPixel(d, screen) ? 0 : 0xFFFFFF);
  }
  XDestroyImage(drawn);
  XFreeGC(d, gc);
  XFreePixmap(d, pixmap);
  XFreeFont(d, font);
  return InkIn(image, 0, 0, width, height);
}

void CheckText(Display* d, const Image& shot, const std::string& what, const std::string& text, int left, int top,
               int width, int height) {
  std::string want = InkOfText(d, text), got = InkIn(shot, left, top, width, height);
  if (got != want) Fail(what + " does not read \"" + text + "\": it shows\n" + got + "where the text is\n" + want);
}

// The caption above the board, the rank numbers left of it, the file letters below.
void CheckTexts(const Image& shot, const BoardLayout& layout, const std::string& caption) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    Fail("no display to draw the expected texts on");
    return;
  }
  const SquareGeometry& board = layout.board;
  CheckText(d, shot, "the caption", caption, 0, layout.captionTop, shot.width, kCaptionHeight);
  for (int i = 1; i <= 8; ++i) {
    CheckText(d, shot, "rank " + std::to_string(i), std::to_string(i), 0, SquareTop(board, i), board.left, board.size);
    std::string letter(1, static_cast<char>('a' + i - 1));
    CheckText(d, shot, "file " + letter, letter, SquareLeft(board, i), layout.fileLettersTop, board.size,
              kFileStripHeight);
  }
  XCloseDisplay(d);
}

bool ReadShot(const char* path, Image& shot) {
  if (ReadPpm(path, shot)) return true;
  std::printf("FAIL: cannot read %s\n", path);
  return false;
}

int Check(char** argv) {
  Image shot;
  if (!ReadShot(argv[2], shot)) return 1;
  if (shot.width < kMinWindowWidth || shot.height < kMinWindowHeight) {
    Fail("window is " + std::to_string(shot.width) + " x " + std::to_string(shot.height));
    return 1;
  }
  const BoardLayout layout = LayOutBoardWindow(shot.width, shot.height);
  std::vector<uint8_t> block = Block(argv[3]);
  BoardView view;
  OpenView(view, block.data());
  view.geometry = layout.board;
  view.index = static_cast<int16_t>(std::atoi(argv[4]));
  DecodeBoard(view);
  CheckBoard(shot, view);
  CheckButtons(shot, layout, argv[5], std::atoi(argv[6]));
  CheckTexts(shot, layout, argv[7]);
  return failures ? 1 : 0;
}

int Caption(char** argv) {
  Image shot;
  if (!ReadShot(argv[2], shot)) return 1;
  CheckTexts(shot, LayOutBoardWindow(shot.width, shot.height), argv[3]);
  return failures ? 1 : 0;
}

// At least a third of the lower right quarter is in the squares' colours.
int LowerRight(const char* path) {
  Image shot;
  if (!ReadShot(path, shot)) return 1;
  int squares = 0, all = 0;
  for (int y = shot.height / 2; y < shot.height; ++y) {
    for (int x = shot.width / 2; x < shot.width; ++x) {
      squares += IsSquareColour(shot.At(x, y));
      ++all;
    }
  }
  if (3 * squares < all) Fail("the lower right quarter holds " + std::to_string(squares) + " of " + std::to_string(all) + " pixels of the board's squares");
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
    std::vector<uint8_t> block = Block(argv[2]);
    int calls = argc == 4 ? std::atoi(argv[3]) : 1;
    for (int i = 0; i < calls; ++i) std::printf("PASSBOARDS returned %d\n", PASSBOARDS(block.data()));
    return 0;
  }
  if (mode == "check" && argc == 8) return Check(argv);
  if (mode == "caption" && argc == 4) return Caption(argv);
  if (mode == "lower-right" && argc == 3) return LowerRight(argv[2]);
  if (mode == "delete" && argc == 3) return Delete(argv[2]);
  std::fprintf(stderr, "usage: board_window_probe show|check|caption|lower-right|delete ...\n");
  return 2;
}
