#include "board_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bitmap_art.h"
#include "board_caption.h"
#include "board_layout.h"
#include "board_view.h"
#include "window_settings.h"

namespace {

constexpr char kClassName[] = "Chess Display Board";
constexpr WindowSize kSmallestWindow = {kMinWindowWidth, kMinWindowHeight};
constexpr const char* kButtonLabels[kButtonCount] = {"<<", "<", "OK", ">", ">>"};

constexpr uint32_t kWindowColour = 0xFFFFFF;
constexpr uint32_t kButtonFace = 0xC0C0C0;
constexpr uint32_t kButtonShadow = 0x808080;
constexpr uint32_t kGreyedText = 0x808080;

// What all board windows share, set up by the first call and kept.
struct BoardClass {
  bool registered = false;
  Display* display = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  Window root = 0;
  Atom deleteWindow = 0;
  Atom motifHints = 0;
  Atom netIcon = 0;
  Atom netName = 0;
  Atom utf8 = 0;
  XFontStruct* font = nullptr;
  Cursor arrow = 0;
  Bitmap icon{};
};

BoardClass& Class() {
  static BoardClass boardClass;
  return boardClass;
}

unsigned long ChannelBits(uint32_t value8, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  unsigned long top = mask >> shift;
  return ((value8 * top + 127) / 255) << shift;
}

unsigned long PixelOf(uint32_t rgb) {
  const Visual* v = Class().visual;
  return ChannelBits((rgb >> 16) & 0xFF, v->red_mask) | ChannelBits((rgb >> 8) & 0xFF, v->green_mask) |
         ChannelBits(rgb & 0xFF, v->blue_mask);
}

// A size x size pixmap of 0xRRGGBB pixels given row by row.
Pixmap MakePixmap(Window window, const uint32_t* rgb, int size) {
  BoardClass& c = Class();
  Pixmap pixmap = XCreatePixmap(c.display, window, size, size, c.depth);
  XImage* image = XCreateImage(c.display, c.visual, c.depth, ZPixmap, 0, nullptr, size, size, 32, 0);
  image->data = static_cast<char*>(std::calloc(image->bytes_per_line, size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) XPutPixel(image, x, y, PixelOf(rgb[y * size + x]));
  }
  GC gc = XCreateGC(c.display, pixmap, 0, nullptr);
  XPutImage(c.display, pixmap, gc, image, 0, 0, 0, 0, size, size);
  XFreeGC(c.display, gc);
  XDestroyImage(image);
  return pixmap;
}

// One call's window, its buttons and the bitmaps it paints with.
struct BoardWindow {
  BoardView view;
  WindowSize size = kSmallestWindow;  // of the window's inside, as last configured
  BoardLayout layout{};
  Window main = 0;
  Window buttons[kButtonCount] = {};
  Pixmap bitmaps[kBitmapCount] = {};  // drawn at the layout's square size
  int bitmapSize = 0;
  Pixmap iconPixmap = 0;
  Pixmap iconMask = 0;
  GC gc = nullptr;
  int pressed = NoButton;  // the button held down by the mouse
  bool closing = false;
  bool destroyed = false;
};

void RunPaint(BoardWindow& w, const PaintList& paint) {
  Display* d = Class().display;
  static constexpr int kFunctions[] = {GXcopy, GXand, GXor, GXinvert};
  const int size = w.view.geometry.size;
  for (int i = 0; i < paint.count; ++i) {
    const PaintOp& op = paint.ops[i];
    XSetFunction(d, w.gc, kFunctions[op.kind]);
    if (op.kind == PaintInvert) {
      XFillRectangle(d, w.main, w.gc, op.x, op.y, size, size);
    } else {
      XCopyArea(d, w.bitmaps[op.bitmap], w.main, w.gc, 0, 0, size, size, op.x, op.y);
    }
  }
  XSetFunction(d, w.gc, GXcopy);
}

// Text in the window's font, centred in the rectangle at (left, top).
void DrawCentred(BoardWindow& w, Window window, const std::string& text, int left, int top,
                 int width, int height) {
  Display* d = Class().display;
  XFontStruct* font = Class().font;
  int length = static_cast<int>(text.size());
  int x = left + (width - XTextWidth(font, text.data(), length)) / 2;
  int y = top + (height + font->ascent - font->descent) / 2;
  XSetFont(d, w.gc, font->fid);
  XDrawString(d, window, w.gc, x, y, text.data(), length);
}

void DrawCaption(BoardWindow& w) {
  Display* d = Class().display;
  XSetForeground(d, w.gc, PixelOf(kWindowColour));
  XFillRectangle(d, w.main, w.gc, 0, w.layout.captionTop, w.size.width, kCaptionHeight);
  XSetForeground(d, w.gc, PixelOf(0x000000));
  DrawCentred(w, w.main, BoardCaption(w.view.block, w.view.index), w.view.geometry.left,
              w.layout.captionTop, 8 * w.view.geometry.size, kCaptionHeight);
}

// Rank numbers left of the board, file letters below it.
void DrawCoordinates(BoardWindow& w) {
  const SquareGeometry& board = w.view.geometry;
  XSetForeground(Class().display, w.gc, PixelOf(0x000000));
  for (int i = 1; i <= 8; ++i) {
    DrawCentred(w, w.main, std::string(1, static_cast<char>('0' + i)), board.left - kRankGutter,
                SquareTop(board, i), kRankGutter, board.size);
    DrawCentred(w, w.main, std::string(1, static_cast<char>('a' + i - 1)), SquareLeft(board, i),
                w.layout.fileLettersTop, board.size, kFileStripHeight);
  }
}

void PaintWindow(BoardWindow& w) {
  PaintList paint;
  PaintAllSquares(w.view, paint);
  RunPaint(w, paint);
  DrawCoordinates(w);
  DrawCaption(w);
}

void DrawButton(BoardWindow& w, int b) {
  Display* d = Class().display;
  Window win = w.buttons[b];
  GC gc = w.gc;
  bool down = w.pressed == b;
  XSetForeground(d, gc, PixelOf(kButtonFace));
  XFillRectangle(d, win, gc, 0, 0, kButtonWidth, kButtonHeight);
  XSetForeground(d, gc, PixelOf(0x000000));
  XDrawRectangle(d, win, gc, 0, 0, kButtonWidth - 1, kButtonHeight - 1);
  // Raised edges, or sunken while held down.
  XSetForeground(d, gc, PixelOf(down ? kButtonShadow : 0xFFFFFF));
  XDrawLine(d, win, gc, 1, 1, kButtonWidth - 3, 1);
  XDrawLine(d, win, gc, 1, 1, 1, kButtonHeight - 3);
  XSetForeground(d, gc, PixelOf(down ? kButtonFace : kButtonShadow));
  XDrawLine(d, win, gc, 1, kButtonHeight - 2, kButtonWidth - 2, kButtonHeight - 2);
  XDrawLine(d, win, gc, kButtonWidth - 2, 1, kButtonWidth - 2, kButtonHeight - 2);

  XSetForeground(d, gc, PixelOf(w.view.enabled[b] ? 0x000000 : kGreyedText));
  DrawCentred(w, win, kButtonLabels[b], down ? 1 : 0, down ? 1 : 0, kButtonWidth, kButtonHeight);

  if (w.view.focus == b) {
    XSetForeground(d, gc, PixelOf(0x000000));
    for (int px = 4; px < kButtonWidth - 4; px += 2) {
      XDrawPoint(d, win, gc, px, 4);
      XDrawPoint(d, win, gc, px, kButtonHeight - 5);
    }
    for (int py = 4; py < kButtonHeight - 4; py += 2) {
      XDrawPoint(d, win, gc, 4, py);
      XDrawPoint(d, win, gc, kButtonWidth - 5, py);
    }
  }
}

void DrawButtons(BoardWindow& w) {
  for (int b = 0; b < kButtonCount; ++b) DrawButton(w, b);
}

void SetMotifHints(Window window) {
  // Border, resize handles, title, minimise and maximise boxes; resize,
  // move, minimise, maximise and close.
  struct {
    unsigned long flags, functions, decorations;
    long inputMode;
    unsigned long status;
  } hints = {1 | 2, 2 | 4 | 8 | 16 | 32, 2 | 4 | 8 | 32 | 64, 0, 0};
  XChangeProperty(Class().display, window, Class().motifHints, Class().motifHints, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&hints), 5);
}

void SetIcon(BoardWindow& w) {
  BoardClass& c = Class();
  // _NET_WM_ICON: width, height, then ARGB pixels as longs.
  unsigned long data[2 + kBitmapPixels * kBitmapPixels];
  data[0] = data[1] = kBitmapPixels;
  for (int i = 0; i < kBitmapPixels * kBitmapPixels; ++i) data[2 + i] = 0xFF000000u | c.icon.rgb[i];
  XChangeProperty(c.display, w.main, c.netIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(data), 2 + kBitmapPixels * kBitmapPixels);
  w.iconPixmap = MakePixmap(w.main, c.icon.rgb, kBitmapPixels);
}

void CreateMainWindow(BoardWindow& w, WindowPlace place) {
  BoardClass& c = Class();
  XSetWindowAttributes attributes{};
  attributes.background_pixel = PixelOf(kWindowColour);
  attributes.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
  attributes.cursor = c.arrow;
  w.main = XCreateWindow(c.display, c.root, place.left, place.top, w.size.width, w.size.height, 0,
                         c.depth, InputOutput, c.visual, CWBackPixel | CWEventMask | CWCursor,
                         &attributes);

  XSizeHints* size = XAllocSizeHints();
  size->flags = USPosition | PPosition | USSize | PSize | PMinSize | PWinGravity;
  size->x = place.left;
  size->y = place.top;
  size->width = w.size.width;
  size->height = w.size.height;
  size->min_width = kSmallestWindow.width;
  size->min_height = kSmallestWindow.height;
  size->win_gravity = NorthWestGravity;
  XSetWMNormalHints(c.display, w.main, size);
  XFree(size);

  SetIcon(w);
  XWMHints* wm = XAllocWMHints();
  wm->flags = InputHint | StateHint | IconPixmapHint;
  wm->input = True;
  wm->initial_state = NormalState;
  wm->icon_pixmap = w.iconPixmap;
  XSetWMHints(c.display, w.main, wm);
  XFree(wm);

  XClassHint* classHint = XAllocClassHint();
  classHint->res_name = const_cast<char*>(kClassName);
  classHint->res_class = const_cast<char*>(kClassName);
  XSetClassHint(c.display, w.main, classHint);
  XFree(classHint);
  XStoreName(c.display, w.main, kClassName);
  XChangeProperty(c.display, w.main, c.netName, c.utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(kClassName),
                  static_cast<int>(std::strlen(kClassName)));
  XSetWMProtocols(c.display, w.main, &c.deleteWindow, 1);
  SetMotifHints(w.main);
}

void CreateButtons(BoardWindow& w) {
  BoardClass& c = Class();
  XSetWindowAttributes attributes{};
  attributes.background_pixel = PixelOf(kButtonFace);
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
  for (int b = 0; b < kButtonCount; ++b) {
    w.buttons[b] = XCreateWindow(c.display, w.main, w.layout.buttonsLeft + kButtonWidth * b,
                                 w.layout.buttonsTop, kButtonWidth, kButtonHeight, 0, c.depth,
                                 InputOutput, c.visual, CWBackPixel | CWEventMask, &attributes);
  }
}

void LoadBitmaps(BoardWindow& w) {
  w.bitmapSize = w.view.geometry.size;
  for (int i = 0; i < kBitmapCount; ++i) {
    Bitmap bitmap;
    DecodeXpm(BitmapXpm(static_cast<BitmapId>(i)), bitmap);
    w.bitmaps[i] = MakePixmap(w.main, ScaledPixels(bitmap, w.bitmapSize).data(), w.bitmapSize);
  }
}

void ReleaseBitmaps(BoardWindow& w) {
  for (Pixmap& pixmap : w.bitmaps) {
    XFreePixmap(Class().display, pixmap);
    pixmap = 0;
  }
}

// The layout for the window's size; the bitmaps are drawn afresh when the
// squares change size.
void LayOut(BoardWindow& w) {
  w.layout = LayOutBoardWindow(w.size.width, w.size.height);
  w.view.geometry = w.layout.board;
  if (w.bitmapSize == w.view.geometry.size) return;
  if (w.bitmapSize) ReleaseBitmaps(w);
  LoadBitmaps(w);
}

// A new size moves everything: the buttons go to their new places and the
// whole window is repainted on the exposure this asks for.
void Resize(BoardWindow& w, int width, int height) {
  if (width == w.size.width && height == w.size.height) return;
  w.size = {width, height};
  LayOut(w);
  Display* d = Class().display;
  for (int b = 0; b < kButtonCount; ++b) {
    XMoveWindow(d, w.buttons[b], w.layout.buttonsLeft + kButtonWidth * b, w.layout.buttonsTop);
  }
  XClearArea(d, w.main, 0, 0, 0, 0, True);
}

// The outer rectangle's top-left on the screen: that of the frame a window
// manager put around the window, or of the window itself.
WindowPlace OuterPlace(Window window) {
  Display* d = Class().display;
  Window top = window;
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, top, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (parent == root) break;
    top = parent;
  }
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(d, top, &attributes)) return {attributes.x, attributes.y};
  // The frame went away: fall back on the window's own place on the screen.
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, window, Class().root, 0, 0, &x, &y, &child);
  return {x, y};
}

void CloseBoardWindow(BoardWindow& w) {
  if (w.closing) return;
  w.closing = true;
  SaveWindowPlace(OuterPlace(w.main), w.size);
  Display* d = Class().display;
  for (Window button : w.buttons) XDestroyWindow(d, button);
  XDestroyWindow(d, w.main);
}

void PressButton(BoardWindow& w, int b) {
  if (b == CloseButton) {
    CloseBoardWindow(w);
    return;
  }
  PaintList paint;
  if (b == PreviousButton || b == NextButton) {
    StepBoard(w.view, b == NextButton ? 1 : -1, paint);
  } else {
    JumpToEnd(w.view, b == LastButton, paint);
  }
  RunPaint(w, paint);
  DrawCaption(w);
  SetButtonStates(w.view);
  DrawButtons(w);
}

int ButtonOfWindow(const BoardWindow& w, Window window) {
  for (int b = 0; b < kButtonCount; ++b) {
    if (w.buttons[b] == window) return b;
  }
  return NoButton;
}

// The button that a key presses, as the arrows, Home and End do.
int ButtonOfKey(KeySym key) {
  switch (key) {
    case XK_Home: case XK_KP_Home: return FirstButton;
    case XK_Left: case XK_KP_Left: return PreviousButton;
    case XK_Right: case XK_KP_Right: return NextButton;
    case XK_End: case XK_KP_End: return LastButton;
    default: return NoButton;
  }
}

void HandleKey(BoardWindow& w, XKeyEvent& event) {
  KeySym key = NoSymbol;
  char text[8];
  XLookupString(&event, text, sizeof text, &key, nullptr);
  const int button = ButtonOfKey(key);
  if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape) {
    CloseBoardWindow(w);
  } else if (button != NoButton) {
    if (w.view.enabled[button]) PressButton(w, button);
  } else if (key == XK_Tab || key == XK_ISO_Left_Tab) {
    MoveFocus(w.view);
    DrawButtons(w);
  } else if (key == XK_space && w.view.focus != NoButton) {
    PressButton(w, w.view.focus);
  }
}

void HandleEvent(BoardWindow& w, XEvent& event) {
  // Once closing, only the window's end matters.
  if (w.closing && event.type != DestroyNotify) return;
  int b = ButtonOfWindow(w, event.xany.window);
  switch (event.type) {
    case Expose:
      if (event.xexpose.count != 0) break;
      if (event.xany.window == w.main) PaintWindow(w);
      if (b != NoButton) DrawButton(w, b);
      break;
    case KeyPress:
      HandleKey(w, event.xkey);
      break;
    case ButtonPress:
      if (b != NoButton && event.xbutton.button == Button1 && w.view.enabled[b]) {
        w.pressed = b;
        w.view.focus = static_cast<int8_t>(b);
        DrawButtons(w);
      }
      break;
    case ButtonRelease:
      if (b != NoButton && w.pressed == b) {
        bool inside = event.xbutton.x >= 0 && event.xbutton.x < kButtonWidth &&
                      event.xbutton.y >= 0 && event.xbutton.y < kButtonHeight;
        w.pressed = NoButton;
        DrawButton(w, b);
        if (inside) PressButton(w, b);
      }
      break;
    case ClientMessage:
      if (event.xclient.window == w.main &&
          static_cast<Atom>(event.xclient.data.l[0]) == Class().deleteWindow) {
        CloseBoardWindow(w);
      }
      break;
    case ConfigureNotify:
      if (event.xconfigure.window == w.main) Resize(w, event.xconfigure.width, event.xconfigure.height);
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == w.main) w.destroyed = true;
      break;
    default:
      break;
  }
}

// A window manager may destroy its frame while the window closes; such
// errors must not end the caller's program.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Where a lost display jumps back to. Xlib ends the program when its I/O
// error handler returns, so the handler leaves Xlib by this jump instead.
// Nothing between the jump and its target has a destructor to run: the
// window's state is plain data and the settings are saved outside Xlib calls.
std::jmp_buf displayLost;

[[noreturn]] int LeaveLostDisplay(Display*) { std::longjmp(displayLost, 1); }

// Xlib sends nothing more over a connection it found broken, but still frees
// what it holds on this side: the call's GC, the font and the display. The
// next call connects afresh.
void ReleaseLostDisplay(BoardWindow& w) {
  BoardClass& c = Class();
  if (w.gc) XFreeGC(c.display, w.gc);
  if (c.font) XFreeFont(c.display, c.font);
  XCloseDisplay(c.display);
  c = BoardClass{};
}

void ShowBoards(BoardWindow& w, const uint8_t* block) {
  BoardClass& c = Class();
  OpenView(w.view, block);
  int screen = DefaultScreen(c.display);
  int screenWidth = DisplayWidth(c.display, screen), screenHeight = DisplayHeight(c.display, screen);
  w.size = ClampedSize(ReadWindowSize(kSmallestWindow), kSmallestWindow, screenWidth, screenHeight);
  CreateMainWindow(w, ClampedPlace(ReadWindowPlace(), w.size.width, w.size.height, screenWidth,
                                   screenHeight));
  LayOut(w);
  w.gc = XCreateGC(c.display, w.main, 0, nullptr);
  XSetGraphicsExposures(c.display, w.gc, False);
  CreateButtons(w);
  SetButtonStates(w.view);
  XMapSubwindows(c.display, w.main);
  XMapWindow(c.display, w.main);
  // The board is painted on the window's first exposure and on every later one.
  while (!w.destroyed) {
    XEvent event;
    XNextEvent(c.display, &event);
    HandleEvent(w, event);
  }
  XFreeGC(c.display, w.gc);
  ReleaseBitmaps(w);
  XFreePixmap(c.display, w.iconPixmap);
  XSync(c.display, False);
}

}  // namespace

bool ConnectDisplay() {
  BoardClass& c = Class();
  if (!c.display) c.display = XOpenDisplay(nullptr);
  return c.display != nullptr;
}

bool RegisterBoardClass() {
  BoardClass& c = Class();
  if (c.registered) return true;
  int screen = DefaultScreen(c.display);
  c.visual = DefaultVisual(c.display, screen);
  c.depth = DefaultDepth(c.display, screen);
  c.root = RootWindow(c.display, screen);
  // The masks are combined by AND and OR on pixel values, which gives the
  // right colours only where pixels are colour values themselves.
  if (c.visual->c_class != TrueColor || c.depth < 15) return false;
  for (int i = 0; i < kBitmapCount; ++i) {
    Bitmap bitmap;
    if (!DecodeXpm(BitmapXpm(static_cast<BitmapId>(i)), bitmap)) return false;
  }
  if (!DecodeXpm(IconXpm(), c.icon)) return false;
  c.font = XLoadQueryFont(c.display, "fixed");
  if (!c.font) c.font = XQueryFont(c.display, XGContextFromGC(DefaultGC(c.display, screen)));
  if (!c.font) return false;
  c.deleteWindow = XInternAtom(c.display, "WM_DELETE_WINDOW", False);
  c.arrow = XCreateFontCursor(c.display, XC_left_ptr);
  c.motifHints = XInternAtom(c.display, "_MOTIF_WM_HINTS", False);
  c.netIcon = XInternAtom(c.display, "_NET_WM_ICON", False);
  c.netName = XInternAtom(c.display, "_NET_WM_NAME", False);
  c.utf8 = XInternAtom(c.display, "UTF8_STRING", False);
  c.registered = true;
  return true;
}

int16_t RunBoardWindow(const uint8_t* block) {
  XErrorHandler previousHandler = XSetErrorHandler(IgnoreXError);
  XIOErrorHandler previousIoHandler = XSetIOErrorHandler(LeaveLostDisplay);
  // On the heap, so that what the window holds is still known after the jump.
  auto w = std::make_unique<BoardWindow>();
  if (setjmp(displayLost) == 0) {
    ShowBoards(*w, block);
  } else {
    ReleaseLostDisplay(*w);
    std::cout << "\n The board window is closed: its display was lost\n" << std::flush;
  }
  XSetIOErrorHandler(previousIoHandler);
  XSetErrorHandler(previousHandler);
  return 1;
}
