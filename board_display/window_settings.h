#pragma once
// Where the board window was last closed and its size then, kept in the
// user settings file $XDG_CONFIG_HOME/quarnel.ini (default
// ~/.config/quarnel.ini), section "Quarnel", keys "left", "top", "width"
// and "height" (the size of the window's inside, without a frame).
#include <string>

struct WindowPlace {
  int left;
  int top;
};

constexpr WindowPlace kDefaultPlace = {10, 1};

struct WindowSize {
  int width;
  int height;
};

// The settings file's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string SettingsFilePath();

// The integer under section and key; fallback when the file, the section or
// the key is missing or the value is not a whole number in 16-bit range.
// Only a regular file is read. Section and key names compare without regard
// to case.
int ReadSettingInt(const std::string& path, const std::string& section, const std::string& key,
                   int fallback);
// Sets key = value in section, keeping every other line of the file; the file
// (and its folder) are created when missing, a symlinked file is written at
// its target and keeps its mode. False when it cannot be written, or when
// what has the name cannot be read whole as a regular file.
bool WriteSettingText(const std::string& path, const std::string& section,
                      const std::string& key, const std::string& value);

WindowPlace ReadWindowPlace();
// The saved size; fallback's width or height where the file holds none.
WindowSize ReadWindowSize(WindowSize fallback);
// The place moved as little as needed for a window of width x height to lie
// wholly on a screen of screenWidth x screenHeight; on a screen smaller than
// the window, its top-left corner is the screen's.
WindowPlace ClampedPlace(WindowPlace place, int width, int height, int screenWidth,
                         int screenHeight);
// The size brought within the screen, but never below smallest.
WindowSize ClampedSize(WindowSize size, WindowSize smallest, int screenWidth, int screenHeight);
void SaveWindowPlace(WindowPlace place, WindowSize size);
