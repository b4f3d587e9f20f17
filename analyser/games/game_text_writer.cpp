#include "games/game_store.h"

namespace {

constexpr char kMarker = '\xFF';  // stands for a line end already converted

// The stored text in file form: an empty line between the tags and a move
// text that begins its line with "1", and every line separator as CR LF.
std::string FileForm(const std::string& text) {
  std::string copy = text;
  if (std::size_t at = copy.find("]\r1"); at != std::string::npos) {
    copy.replace(at, 3, std::string{']', kMarker, kMarker, '1'});
  }
  std::string out;
  out.reserve(2 * copy.size());
  for (char c : copy) {
    if (c == '\r' || c == kMarker) {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void WriteGameText(std::string& out, const std::string& text) {
  out += "\r\n";
  out += FileForm(text);
  out += "\r\n";
}
