#include "window_settings.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "regular_file.h"
#include "replaced_file.h"

namespace {

const char kSection[] = "Quarnel";

std::string Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// "[name]" gives name; any other line gives false.
bool SectionName(const std::string& line, std::string& name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = Trim(t.substr(1, t.size() - 2));
  return true;
}

bool KeyOfLine(const std::string& line, std::string& key, std::string& value) {
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

// The rest of the open file, added to text; false when a read fails.
bool ReadText(int fd, std::string& text) {
  char block[1 << 12];
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got == 0) return true;
    if (got < 0 && errno != EINTR) return false;
    if (got > 0) text.append(block, static_cast<std::size_t>(got));
  }
}

// The file's lines without their LF, a CR before it kept, so that every
// line but the one set is written back as it was; none when there is no
// file.
// False when something else than a regular file has the name (a FIFO or a
// device never blocks the open), or the file cannot be read: writing would
// then lose what it holds.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return errno == ENOENT;
  std::string text;
  const bool whole = ReadText(fd, text);
  close(fd);
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return whole;
}

// Index of the key's line in section, or of the line to insert it before
// (keyFound false); sectionFound false when the section is absent.
struct KeyPlace {
  bool sectionFound = false;
  bool keyFound = false;
  std::size_t line = 0;
};

KeyPlace FindKey(const std::vector<std::string>& lines, const std::string& section,
                 const std::string& key) {
  KeyPlace place;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string name, k, v;
    if (SectionName(lines[i], name)) {
      if (inSection) break;
      inSection = SameName(name, section);
      if (inSection) {
        place.sectionFound = true;
        place.line = i + 1;
      }
      continue;
    }
    if (!inSection) continue;
    if (KeyOfLine(lines[i], k, v) && SameName(k, key)) {
      place.keyFound = true;
      place.line = i;
      return place;
    }
    if (!Trim(lines[i]).empty()) place.line = i + 1;
  }
  return place;
}

void MakeParentFolder(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  mkdir(path.substr(0, slash).c_str(), 0700);
}

}  // namespace

std::string SettingsFilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config) return std::string(config) + "/quarnel.ini";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/quarnel.ini";
  return "";
}

int ReadSettingInt(const std::string& path, const std::string& section, const std::string& key,
                   int fallback) {
  std::vector<std::string> lines;
  if (path.empty() || !ReadLines(path, lines)) return fallback;
  KeyPlace place = FindKey(lines, section, key);
  if (!place.keyFound) return fallback;
  std::string k, value;
  KeyOfLine(lines[place.line], k, value);
  char* end = nullptr;
  errno = 0;
  long number = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || end != value.c_str() + value.size() || errno != 0 || number < -32768 || number > 32767) {
    return fallback;
  }
  return static_cast<int>(number);
}

bool WriteSettingText(const std::string& path, const std::string& section,
                      const std::string& key, const std::string& value) {
  std::vector<std::string> lines;
  if (path.empty() || !ReadLines(path, lines)) return false;
  KeyPlace place = FindKey(lines, section, key);
  std::string entry = key + "=" + value;
  if (place.keyFound) {
    lines[place.line] = entry;
  } else if (place.sectionFound) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.line), entry);
  } else {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }
  MakeParentFolder(path);
  // Written whole or not at all, as the program writes its files: a link
  // is written at its target, and the file keeps its mode.
  ReplacedFile out;
  std::string reason;
  if (!BeginReplacedFile(path, out, reason)) return false;
  for (const std::string& line : lines) {
    std::fwrite(line.data(), 1, line.size(), out.file);
    std::fputc('\n', out.file);
  }
  return FinishReplacedFile(out, reason);
}

WindowPlace ReadWindowPlace() {
  std::string path = SettingsFilePath();
  return {ReadSettingInt(path, kSection, "left", kDefaultPlace.left),
          ReadSettingInt(path, kSection, "top", kDefaultPlace.top)};
}

WindowSize ReadWindowSize(WindowSize fallback) {
  std::string path = SettingsFilePath();
  return {ReadSettingInt(path, kSection, "width", fallback.width),
          ReadSettingInt(path, kSection, "height", fallback.height)};
}

WindowPlace ClampedPlace(WindowPlace place, int width, int height, int screenWidth,
                         int screenHeight) {
  return {std::max(0, std::min(place.left, screenWidth - width)),
          std::max(0, std::min(place.top, screenHeight - height))};
}

WindowSize ClampedSize(WindowSize size, WindowSize smallest, int screenWidth, int screenHeight) {
  return {std::max(smallest.width, std::min(size.width, screenWidth)),
          std::max(smallest.height, std::min(size.height, screenHeight))};
}

void SaveWindowPlace(WindowPlace place, WindowSize size) {
  std::string path = SettingsFilePath();
  WriteSettingText(path, kSection, "top", std::to_string(place.top));
  WriteSettingText(path, kSection, "left", std::to_string(place.left));
  WriteSettingText(path, kSection, "width", std::to_string(size.width));
  WriteSettingText(path, kSection, "height", std::to_string(size.height));
}
