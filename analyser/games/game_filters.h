#pragma once
// Which games of the file a run keeps: a player, the colour that player has,
// a range of dates and a lowest rating, all read from a game's tag lines.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/date_text.h"

enum class PlayerColour { Either, White, Black };

struct GameFilter {
  std::string player;  // kept form (see NormalisePlayerName); empty: any
  PlayerColour colour = PlayerColour::Either;
  bool hasSince = false;
  TagDate since;
  bool hasUntil = false;
  TagDate until;
  int32_t minimumElo = 0;  // 0: no limit
};

// In the header: the command line, below the games, asks it too.
inline bool FilterIsSet(const GameFilter& filter) {
  return !filter.player.empty() || filter.hasSince || filter.hasUntil || filter.minimumElo > 0;
}
// Whether a game with these tag lines (the game text before its moves, lines
// separated by CR or LF) passes every filter that is set.
bool PassesFilter(const GameFilter& filter, std::string_view tags);

// What a game's tags say of its players and its time: the two ratings and
// the year, each 0 where its tag is missing or does not hold one.
struct GameFacts {
  uint16_t whiteElo = 0;
  uint16_t blackElo = 0;
  int16_t year = 0;
};
GameFacts FactsOf(std::string_view tags);

// The value of the tag named name among the tag lines: the text between the
// first and the last double quote of its line; false when the game has no
// such tag line.
bool FindTag(std::string_view tags, std::string_view name, std::string_view& value);

// The name in the form the reader stores tag values: blanks squeezed, none
// around a dot.
std::string NormalisePlayerName(std::string name);
