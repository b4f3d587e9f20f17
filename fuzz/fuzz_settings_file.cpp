// The board window's settings file of any bytes: a value read is a 16-bit
// number or the fallback, and setting one key keeps every other line of the
// file as it was, leaves the other key and the other sections read as
// before, gives the value set when read back, keeps the file's mode and a
// symlinked file a link, and leaves no other file behind. The first byte
// chooses the key set (bit 0), the case of its section's name (bits 1-2),
// the file's mode (bits 3-4) and a symlinked file (bit 5), the second the
// value; the rest is the file.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "fuzz_support.h"
#include "window_settings.h"

namespace {

constexpr int kFallback = 99999;  // no 16-bit number

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

// Whether after is before with the key's line replaced, or inserted, or its
// section added at the end (after a blank line unless the last one is).
bool KeepsOtherLines(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  const std::size_t n = before.size();
  const std::size_t same = std::mismatch(before.begin(), before.end(), after.begin(), after.end()).first - before.begin();
  if (after.size() == n) return same == n || std::equal(before.begin() + same + 1, before.end(), after.begin() + same + 1);
  if (after.size() == n + 1) return std::equal(before.begin() + same, before.end(), after.begin() + same + 1);
  return (after.size() == n + 2 || after.size() == n + 3) && same == n;
}

struct Values {
  int left, top, otherLeft;
  bool operator==(const Values&) const = default;
};

Values ReadValues(const std::string& path) {
  return {ReadSettingInt(path, "Quarnel", "left", kFallback), ReadSettingInt(path, "Quarnel", "top", kFallback),
          ReadSettingInt(path, "Other", "left", kFallback)};
}

void WriteFile(const std::string& name, std::string_view bytes) {
  FILE* out = std::fopen(name.c_str(), "wb");
  const bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  Require(out != nullptr && std::fclose(out) == 0 && written, "the settings file could not be written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string folder = EnterWorkFolder();
  const uint8_t flags = data[0];
  const std::string key = flags & 1 ? "top" : "left";
  const char* const sections[] = {"Quarnel", "quarnel", "QUARNEL", "qUARNEL"};
  const std::string section = sections[(flags >> 1) & 3];
  const mode_t modes[] = {0644, 0600, 0640, 0604};
  const mode_t mode = modes[(flags >> 3) & 3];
  const bool linked = flags & 0x20;
  const int value = static_cast<int16_t>(data[1] * 257);
  const std::string_view old = AsText(data + 2, size - 2);
  const std::string path = folder + "/quarnel.ini";
  const std::string target = linked ? folder + "/real/settings.ini" : path;
  if (linked) Require(mkdir("real", 0700) == 0 && symlink("real/settings.ini", "quarnel.ini") == 0, "no link made");
  WriteFile(target, old);
  Require(chmod(target.c_str(), mode) == 0, "no mode set");

  const Values before = ReadValues(path);
  for (int v : {before.left, before.top, before.otherLeft}) {
    Require(v == kFallback || (v >= -32768 && v <= 32767), "a value out of range");
  }
  Require(WriteSettingText(path, section, key, std::to_string(value)), "the settings file was not written");
  Values expected = before;
  (key == "left" ? expected.left : expected.top) = value;
  Require(ReadValues(path) == expected, "setting one key changed what the file says otherwise");
  Require(KeepsOtherLines(LinesOf(std::string(old)), LinesOf(ReadFileBytes(target))), "a line of the file was lost");

  struct stat info {};
  Require(stat(target.c_str(), &info) == 0 && (info.st_mode & 07777) == mode, "the settings file lost its mode");
  Require(lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) == linked, "the link became a file");
  for (const std::string& name : FilesIn(folder)) {
    Require(name == "quarnel.ini" || name == "real/settings.ini", "a file was left behind");
  }
  return 0;
}
