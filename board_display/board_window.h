#pragma once
// The board window on an X display.
#include <cstdint>

// Connects to the display named by DISPLAY, once; the connection is kept
// for later calls. False when there is no display to show a window on.
bool ConnectDisplay();
// Prepares what every board window shares (visual, icon, window-manager
// names), once. False when the display cannot show the board's colours.
bool RegisterBoardClass();
// Shows the block's boards in the window and returns 1 when it is closed.
int16_t RunBoardWindow(const uint8_t* block);
