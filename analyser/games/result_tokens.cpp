/*
 * Decides whether a line of game text closes a game. IsTerminatorLine first tests the line's last
 * character, then takes the word after the last blank and looks it up in ResultTokens, handing
 * back the token's length and the result it stands for. On a false return both output parameters
 * are left as they were.
 */
#include <array>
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

// Length of the longest token, "1/2-1/2"; a longer one added to the table would never match unless
// this grows too.
constexpr std::size_t kTokenMax = 7;

// Whether a token ends with c: most lines end otherwise (a tag line with its
// "]"), which settles them at once.
bool EndsAToken(char c) {
  // Built on the first call from the table itself, so new tokens are covered.
  static const std::array<bool, 256> ends = [] {
    std::array<bool, 256> table{};
    for (const ResultToken& t : ResultTokens) table[static_cast<unsigned char>(t.token.back())] = true;
    return table;
  }();
  return ends[static_cast<unsigned char>(c)];
}

}  // namespace

bool IsTerminatorLine(std::string_view line, int& tokenLength, GameResult& result) {
  if (line.empty() || !EndsAToken(line.back())) return false;
  // "41. Kg2 1-0" has its last blank at 7, giving the word "1-0" and length 3.
  std::size_t blank = line.rfind(' ');
  std::string_view word = blank == std::string_view::npos ? line : line.substr(blank + 1);
  if (word.size() > kTokenMax) return false;
  for (const ResultToken& t : ResultTokens) {
    if (t.token == word) {
      tokenLength = static_cast<int>(t.token.size());
      result = t.result;
      return true;
    }
  }
  return false;
}
