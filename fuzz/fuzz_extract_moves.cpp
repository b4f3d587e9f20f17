// ExtractMoves on an arbitrary move section, laid out as the reader stores a
// game (section, blank, result token), at a ply limit taken from the input.
#include <algorithm>

#include "fuzz_support.h"
#include "games/game_store.h"
#include "games/move_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Limits from -8 to 503 reach both ends of the 400 half-moves a game keeps.
  const int16_t limit = static_cast<int16_t>((data[0] | (data[1] & 1) << 8) - 8);
  std::string_view section = AsText(data + 2, size - 2);
  section = section.substr(0, MaxGameText - 4);
  GameEntry game;
  game.text = std::string(section) + " 1-0";
  game.moveLength = static_cast<int16_t>(section.size());
  game.result = GameResult::WhiteWins;

  int16_t n = 0;
  const bool returned = RunWithConsole(EnterLines(4), [&] { n = ExtractMoves(limit, game); });
  Require(returned, "move extraction ended the program");
  Require(n >= 0 && n <= std::max<int16_t>(0, std::min(limit, MaxPlies)), "more moves than the limit");
  for (int16_t k = 1; k <= n; ++k) {
    Require(ExtractedMove(k).length <= MoveTextMax, "move text over 8 characters");
  }
  return 0;
}
