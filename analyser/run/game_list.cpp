#include "run/game_list.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "games/game_filters.h"
#include "games/game_store.h"
#include "run/console_window.h"
#include "run/run_phases.h"
#include "support/text_utils.h"
#include "tree/game_arrivals.h"

namespace {

constexpr std::size_t kAnswerLimit = 31;
constexpr std::size_t kNumberWidth = 5;
constexpr std::size_t kNameWidth = 19;
constexpr std::size_t kResultWidth = 7;
constexpr std::size_t kDateWidth = 10;

// The characters a terminal shows for the text: the bytes that do not
// continue a UTF-8 sequence.
std::size_t ShownWidth(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string LeftAligned(const std::string& text, std::size_t width) {
  const std::size_t shown = ShownWidth(text);
  return shown >= width ? text : text + std::string(width - shown, ' ');
}

std::string ResultText(GameResult result) {
  switch (result) {
    case GameResult::WhiteWins: return "1-0";
    case GameResult::Draw: return "1/2-1/2";
    case GameResult::BlackWins: return "0-1";
    case GameResult::Unknown: break;
  }
  return "*";
}

std::string Tag(std::string_view tags, std::string_view name) {
  std::string_view value;
  return FindTag(tags, name, value) ? std::string(value) : std::string();
}

std::string ListRow(int32_t g) {
  const GameEntry& game = GameWithText(g);
  const std::string_view tags = std::string_view(game.text).substr(0, static_cast<std::size_t>(game.moveStart));
  return FormatGameListRow(std::to_string(game.fileNumber), Tag(tags, "White"), Tag(tags, "Black"),
                           ResultText(game.result), Tag(tags, "Date"), Tag(tags, "Event"));
}

// Shows a page of the games; false, once said, when the games file is no
// longer as it was loaded.
bool ShowPage(std::span<const GameArrival> games, std::size_t first) {
  const std::size_t last = std::min(games.size(), first + kGamesPerPage);
  std::vector<std::string> rows;
  for (std::size_t k = first; k < last; ++k) rows.push_back(ListRow(games[k].game));
  if (TellIfGamesFileChanged()) return false;
  EndLine();
  WriteText(" Games " + std::to_string(first + 1) + " to " + std::to_string(last) + " of " +
            std::to_string(games.size()));
  EndLine();
  WriteText(FormatGameListRow("Game", "White", "Black", "Result", "Date", "Event"));
  EndLine();
  for (const std::string& row : rows) {
    WriteText(row);
    EndLine();
  }
  return true;
}

// The game among games whose number in the file is typed; 0 for none.
int32_t GameNumbered(std::span<const GameArrival> games, const std::string& typed) {
  if (typed.size() > 18) return 0;
  const auto number = std::stoll(typed);
  for (const GameArrival& arrival : games) {
    if (GameAt(arrival.game).fileNumber == number) return arrival.game;
  }
  return 0;
}

}  // namespace

std::string FormatGameListRow(const std::string& number, const std::string& white, const std::string& black,
                              const std::string& result, const std::string& date, const std::string& event) {
  // Two blanks between the columns: a name that widens its column still
  // stands apart from the next.
  std::string row = RightAligned(number, kNumberWidth) + "  " + LeftAligned(white, kNameWidth) + "  " +
                    LeftAligned(black, kNameWidth) + "  " + LeftAligned(result, kResultWidth) + "  " +
                    LeftAligned(date, kDateWidth) + "  " + event;
  TrimRight(row);
  return row;
}

int32_t ListGamesOf(int32_t position) {
  const std::vector<GameArrival> games = ArrivalsAt(Arrivals(), position);
  // The games come from the tree file's log: never game numbers a cut left.
  EndIfTreeFileChanged();
  std::size_t first = 0;
  if (!ShowPage(games, first)) return 0;
  for (;;) {
    const bool more = first + kGamesPerPage < games.size();
    WriteText(more ? " (Enter) next page, or type a game number > " : " (Enter) back to the moves, or type a game number > ");
    FlushConsole();
    std::string answer = ReadLine(kAnswerLimit);
    SqueezeBlanks(answer);
    if (answer.empty() && more) {
      first += kGamesPerPage;
      if (!ShowPage(games, first)) return 0;
      continue;
    }
    if (!IsNumber(answer)) return 0;
    if (const int32_t game = GameNumbered(games, answer); game != 0) return game;
    EndLine();
    WriteText(" Game " + answer + " did not reach this position");
    EndLine();
  }
}
