// The two readings that remove annotations, on any bytes: option r of the
// default mode and large mode keep the same games, in the same order, from
// the same lines, with the same results; and where both measure the result
// token alike, with the same moves. A game one keeps and the other loses is
// a finding. Apart by design, and so kept out: a Ctrl-Z (the default mode's
// end of input, large mode's blank), a game whose result is missing where
// the next game's tags begin (large mode ends it there) and a tag right
// after a result on one line (large mode begins the next game there).
// The moves large mode's load cuts of a game, which the replay takes, are
// those of a reading of its whole view.
#include <algorithm>
#include <cctype>
#include <vector>

#include "fuzz_support.h"
#include "games/annotation_removal.h"
#include "games/cut_moves.h"
#include "games/game_store.h"
#include "games/move_text.h"
#include "support/table_limits.h"
#include "support/text_utils.h"

namespace {

struct Kept {
  int64_t line = 0;
  GameResult result = GameResult::Unknown;
  std::vector<std::string> moves;  // empty where the token is measured apart
  bool operator==(const Kept&) const = default;
};

// Whether the default mode's cleaning measures the game's token as the
// reader found it: by the last character, "1/2" counts as "1/2-1/2".
bool TokenMeasuredAlike(const GameEntry& game) {
  const auto found = static_cast<int64_t>(game.text.size()) - game.moveStart - game.moveLength - 1;
  switch (game.text.back()) {
    case '*': return found == 1;
    case '0':
    case '1': return found == 3;
    case '2': return found == 7;
    default: return false;
  }
}

std::vector<std::string> TextsOf(const MoveCells& cells, int16_t n) {
  std::vector<std::string> moves;
  for (int16_t k = 0; k < n; ++k) moves.emplace_back(TextOf(cells.cells[k]));
  return moves;
}

Kept Record(const GameEntry& game, bool withMoves) {
  Kept kept{game.line, game.result, {}};
  if (!withMoves) return kept;
  MoveCells cells;
  kept.moves = TextsOf(cells, ExtractMoves(MaxPlies, game, cells));
  return kept;
}

std::vector<Kept> ReadWithOptionR(const std::string& path) {
  std::vector<Kept> kept;
  Limits() = kDefaultLimits;
  Games().removeAnnotations = true;
  std::string message;
  std::string cleaned;
  const bool returned = RunWithConsole(EnterLines(1 << 14), [&] {
    if (!LoadGames(path, message)) return;
    for (int g = 1; g <= Games().count; ++g) {
      GameEntry& game = GameAt(g);
      const bool alike = TokenMeasuredAlike(game);
      // A game that lost its token or first move to the cleaning keeps its
      // old move section, which no longer fits its text.
      const bool found = CleanGame(game, cleaned) == SectionFound::Yes;
      kept.push_back(Record(game, alike && found));
    }
  });
  Require(returned, "option r's reading ended the program");
  FreeGames();
  return kept;
}

// Large mode's games; cutByTags tells whether a game ended where the next
// game's tags began.
std::vector<Kept> ReadLarge(const std::string& path, const std::vector<Kept>& byDefault, bool& cutByTags) {
  std::vector<Kept> kept;
  Limits() = kLargeLimits;
  std::string message;
  const bool returned = RunWithConsole(EnterLines(4), [&] {
    const bool loaded = LoadGames(path, message);
    cutByTags = Games().leftOut.counts[static_cast<int>(LeftOutCause::BrokenResult)] > 0;
    if (!loaded) return;
    GameSource source;
    GameEntry game;
    MoveCells cells;
    for (int g = 1; g <= Games().count; ++g) {
      LeftOutCause cause{}, cutCause{};
      const bool read = ReadGameView(GameAt(g), source, game, cause);
      const int16_t cut = CutMovesOf(Games().moves, g, cells, cutCause);
      Require((cut >= 0) == read && (read || cutCause == cause), "a game's moves are cut and its view not read");
      if (!read) continue;
      MoveCells whole;
      Require(TextsOf(cells, cut) == TextsOf(whole, ExtractMoves(MaxPlies, game, whole)) &&
                  GameAt(g).result == game.result,
              "the moves cut of a game, or its result, are not those of its view");
      const std::size_t k = kept.size();
      kept.push_back(Record(game, k < byDefault.size() && !byDefault[k].moves.empty()));
    }
  });
  Require(returned, "large mode's reading ended the program");
  FreeGames();
  Limits() = kDefaultLimits;
  return kept;
}

// Whether a tag may begin right after a result token on a line: a
// character that can end a token, then "[" and a letter.
bool TagMayFollowAResult(std::string_view bytes) {
  for (std::size_t at = bytes.find('['); at != std::string_view::npos; at = bytes.find('[', at + 1)) {
    if (at == 0 || at + 1 >= bytes.size() || std::isalpha(static_cast<unsigned char>(bytes[at + 1])) == 0) continue;
    int tokenLength = 0;
    GameResult result;
    const std::size_t lineStart = bytes.find_last_of("\r\n", at - 1);
    const std::size_t from = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    std::string before(bytes.substr(from, at - from));
    SqueezeBlanks(before);
    if (IsTerminatorLine(before, tokenLength, result)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // No game text can pass the default mode's limit of 7000 characters.
  std::string bytes(AsText(data, std::min<std::size_t>(size, 6000)));
  std::replace(bytes.begin(), bytes.end(), kCtrlZ, ' ');
  ResetRun();
  const std::string path = WriteInputFile(bytes);
  const std::vector<Kept> byDefault = ReadWithOptionR(path);
  bool cutByTags = false;
  const std::vector<Kept> byLarge = ReadLarge(path, byDefault, cutByTags);
  Games().removeAnnotations = false;
  if (cutByTags || TagMayFollowAResult(bytes)) return 0;
  Require(byDefault.size() == byLarge.size(), "the two readings keep a different number of games");
  for (std::size_t k = 0; k < byDefault.size(); ++k) {
    Require(byDefault[k].line == byLarge[k].line, "the two readings keep different games");
    Require(byDefault[k].result == byLarge[k].result, "the two readings give a game different results");
    Require(byDefault[k].moves.empty() || byDefault[k].moves == byLarge[k].moves,
            "the two readings give a game different moves");
  }
  return 0;
}
