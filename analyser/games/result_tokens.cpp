#include <string_view>

#include "games/game_store.h"

const ResultToken ResultTokens[18] = {
    {"1-0", GameResult::WhiteWins},    {"1/2-1/2", GameResult::Draw},
    {"1/2", GameResult::Draw},         {"0-1", GameResult::BlackWins},
    {"(1-0)", GameResult::WhiteWins},  {"(0-1)", GameResult::BlackWins},
    {"(draw)", GameResult::Draw},      {"1:0", GameResult::WhiteWins},
    {"0:1", GameResult::BlackWins},    {"0.5", GameResult::Draw},
    {"(DRAW)", GameResult::Draw},      {"*", GameResult::Unknown},
    {"DRAW", GameResult::Draw},        {"Draw", GameResult::Draw},
    {"\xBD-\xBD", GameResult::Draw},   {"\xAB-\xBB", GameResult::Draw},
    {"+-+", GameResult::Draw},         {"4:4", GameResult::Draw},
};

namespace {

constexpr std::size_t kTokenMax = 7;

// Every token in table order, one after the other: a word that is no part of
// this string cannot be a token, which settles most words of a line at once.
const std::string& AllTokens() {
  static const std::string all = [] {
    std::string joined;
    for (const ResultToken& t : ResultTokens) joined += t.token;
    return joined;
  }();
  return all;
}

}  // namespace

bool IsTerminatorLine(std::string_view line, int& tokenLength, GameResult& result) {
  if (line.empty() || line.back() == ']') return false;
  std::size_t blank = line.rfind(' ');
  std::string_view word = blank == std::string_view::npos ? line : line.substr(blank + 1);
  if (word.size() > kTokenMax) return false;
  if (std::string_view(AllTokens()).find(word) == std::string_view::npos) return false;
  for (const ResultToken& t : ResultTokens) {
    if (t.token == word) {
      tokenLength = static_cast<int>(t.token.size());
      result = t.result;
      return true;
    }
  }
  return false;
}
