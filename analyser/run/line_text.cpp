#include "run/line_text.h"

namespace {

constexpr std::size_t kLineWidth = 66;

bool IsDigitOrDot(char c) { return c == '.' || (c >= '0' && c <= '9'); }

// A move number with nothing after it yet is taken back, so that the star
// follows the last move.
void EndWithStar(std::string& text) {
  if (!text.empty() && text.back() == '.') {
    while (text.size() > 1 && IsDigitOrDot(text.back())) text.pop_back();
  }
  text += '*';
}

// A line of very long move texts near the last ply can outgrow the limit:
// keep the moves that fit whole and mark the end.
void CutToLimit(std::string& text) {
  if (text.size() <= kMaxLineText) return;
  std::size_t cut = text.find_last_of(" \r", kMaxLineText - 2);
  text.resize(cut == std::string::npos ? 0 : cut + 1);
  text += '*';
}

}  // namespace

std::string BuildLineText(int16_t n, std::span<const std::string> moves) {
  std::string text;
  std::size_t nextBreak = kLineWidth;
  for (int16_t i = 1; i <= n; ++i) {
    if (text.size() > nextBreak) {
      text.back() = '\r';  // the blank after the previous move
      nextBreak += kLineWidth;
    }
    if (i % 2 == 1) text += std::to_string(i / 2 + 1) + ".";
    if (i < n) {
      text += moves[static_cast<std::size_t>(i)];
      text += ' ';
    } else {
      EndWithStar(text);
    }
  }
  CutToLimit(text);
  return text;
}
