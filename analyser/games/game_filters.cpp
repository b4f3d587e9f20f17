#include "games/game_filters.h"

#include "games/char_runs.h"
#include "support/case_folding.h"
#include "support/text_utils.h"

namespace {

// Where the line that starts at start ends: at its CR or LF, or at the end
// of the text. One look at each byte: find_first_of would search its set
// once a byte, a call each, and every game's tags are read this way.
std::size_t LineEndFrom(std::string_view text, std::size_t start) {
  while (start < text.size() && text[start] != '\r' && text[start] != '\n') ++start;
  return start;
}

// Calls take(name, value) for each tag line, in order, until it returns
// true: the name after the "[", the value between the first and the last
// double quote of the line.
template <class Take>
void ForEachTag(std::string_view tags, const Take& take) {
  std::size_t start = 0;
  while (start < tags.size()) {
    const std::size_t end = LineEndFrom(tags, start);
    std::string_view line = tags.substr(start, end - start);
    start = end + 1;
    const std::size_t blank = line.find(' ');
    if (line.empty() || line[0] != '[' || blank == std::string_view::npos) continue;
    std::size_t open = line.find('"');
    std::size_t close = line.rfind('"');
    if (open == std::string_view::npos || close == open) continue;
    if (take(line.substr(1, blank - 1), line.substr(open + 1, close - open - 1))) return;
  }
}

}  // namespace

bool FindTag(std::string_view tags, std::string_view name, std::string_view& value) {
  bool found = false;
  ForEachTag(tags, [&](std::string_view tag, std::string_view text) {
    if (tag != name) return false;
    value = text;
    return found = true;
  });
  return found;
}

namespace {

// part is folded already; the tag is folded here, as the names of today's
// files are UTF-8 in any script.
bool TagContains(std::string_view tags, std::string_view name, const std::string& part) {
  std::string_view value;
  return FindTag(tags, name, value) && FoldCase(value).find(part) != std::string::npos;
}

bool PlayerPasses(const GameFilter& filter, std::string_view tags) {
  if (filter.player.empty()) return true;
  const std::string player = FoldCase(filter.player);
  switch (filter.colour) {
    case PlayerColour::White: return TagContains(tags, "White", player);
    case PlayerColour::Black: return TagContains(tags, "Black", player);
    case PlayerColour::Either: break;
  }
  return TagContains(tags, "White", player) || TagContains(tags, "Black", player);
}

// -1, 0 or 1 as the game's date lies before, within or after the date
// given; 2 when a part that decides it is not known.
int CompareDate(const TagDate& game, const TagDate& given) {
  const int32_t known[3] = {game.year, game.month, game.day};
  const int32_t wanted[3] = {given.year, given.month, given.day};
  for (int i = 0; i < 3 && wanted[i] != 0; ++i) {
    if (known[i] == 0) return 2;
    if (known[i] != wanted[i]) return known[i] < wanted[i] ? -1 : 1;
  }
  return 0;
}

bool DatesPass(const GameFilter& filter, std::string_view tags) {
  if (!filter.hasSince && !filter.hasUntil) return true;
  std::string_view value;
  if (!FindTag(tags, "Date", value)) return false;
  const TagDate game = TagDateOf(value);
  if (filter.hasSince) {
    int order = CompareDate(game, filter.since);
    if (order == 2 || order < 0) return false;
  }
  if (filter.hasUntil) {
    int order = CompareDate(game, filter.until);
    if (order == 2 || order > 0) return false;
  }
  return true;
}

bool EloAtLeast(std::string_view tags, std::string_view name, int32_t minimum) {
  std::string_view value;
  if (!FindTag(tags, name, value)) return false;
  const std::string elo(value);
  return IsNumber(elo) && ToNumberOrZero(elo) >= minimum;
}

// A rating as a WhiteElo or BlackElo tag gives it: 1 to 4 digits, not 0.
uint16_t EloOf(std::string_view value) {
  if (value.empty() || value.size() > 4) return 0;
  const std::string elo(value);
  return IsNumber(elo) ? static_cast<uint16_t>(ToNumberOrZero(elo)) : 0;
}

}  // namespace

GameFacts FactsOf(std::string_view tags) {
  GameFacts facts;
  // One pass over the tags; the first of each counts, as FindTag takes it.
  bool white = false, black = false, date = false;
  ForEachTag(tags, [&](std::string_view name, std::string_view value) {
    if (name == "WhiteElo" && !white) {
      white = true;
      facts.whiteElo = EloOf(value);
    } else if (name == "BlackElo" && !black) {
      black = true;
      facts.blackElo = EloOf(value);
    } else if (name == "Date" && !date) {
      date = true;
      facts.year = static_cast<int16_t>(TagDateOf(value).year);
    }
    return white && black && date;
  });
  return facts;
}

bool PassesFilter(const GameFilter& filter, std::string_view tags) {
  if (!PlayerPasses(filter, tags) || !DatesPass(filter, tags)) return false;
  if (filter.minimumElo <= 0) return true;
  return EloAtLeast(tags, "WhiteElo", filter.minimumElo) && EloAtLeast(tags, "BlackElo", filter.minimumElo);
}

std::string NormalisePlayerName(std::string name) {
  SqueezeBlanks(name);
  DropRunsAround(name, ' ', '.');
  return name;
}
