#pragma once
// Which games of the file a run keeps: a player, the colour that player has,
// a range of dates and a lowest rating, all read from a game's tag lines.
#include <cstdint>
#include <string>
#include <string_view>

enum class PlayerColour { Either, White, Black };

// A date as far as it is known: year, month and day, 0 for a part not given
// or unknown ("??").
struct TagDate {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
};

struct GameFilter {
  std::string player;  // kept form (see NormalisePlayerName); empty: any
  PlayerColour colour = PlayerColour::Either;
  bool hasSince = false;
  TagDate since;
  bool hasUntil = false;
  TagDate until;
  int32_t minimumElo = 0;  // 0: no limit
};

bool FilterIsSet(const GameFilter& filter);
// Whether a game with these tag lines (the game text before its moves, lines
// separated by CR or LF) passes every filter that is set.
bool PassesFilter(const GameFilter& filter, std::string_view tags);

// A date given as YYYY, YYYY.MM or YYYY.MM.DD, every part known; false
// for anything else.
bool ParseFilterDate(const std::string& text, TagDate& date);
// The name in the form the reader stores tag values: blanks squeezed, none
// around a dot.
std::string NormalisePlayerName(std::string name);
