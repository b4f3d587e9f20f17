// Lists the games the reader gives the replay, one line each, so that a
// script can set them beside another program's reading of the same file:
//   list_read_games large|default-r FILE PLIES
// Each line: the game's number among the games of the file (large mode;
// the stored number in the default mode), its result, then the moves played
// without check, mate and annotation signs, castling written with O; or
// "left out:" and the cause. The console's own text goes to standard error.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "games/annotation_removal.h"
#include "games/cut_moves.h"
#include "games/game_store.h"
#include "run/console_window.h"
#include "run/prompt_helpers.h"
#include "run/run_state.h"
#include "support/table_limits.h"
#include "tree/game_replay.h"

namespace {

const char* ResultText(GameResult result) {
  switch (result) {
    case GameResult::WhiteWins: return "1-0";
    case GameResult::BlackWins: return "0-1";
    case GameResult::Draw: return "1/2-1/2";
    case GameResult::Unknown: return "*";
  }
  return "?";
}

std::string Plain(std::string_view move) {
  std::string plain;
  for (char c : move) {
    if (c == '+' || c == '#' || c == '!' || c == '?') continue;
    plain += c == '0' ? 'O' : c;
  }
  return plain;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: list_read_games large|default-r FILE PLIES\n";
    return 2;
  }
  const bool large = std::string(argv[1]) == "large";
  std::istringstream noInput;
  SetConsoleStreams(&noInput, &std::cerr);
  SetPausesWait(false);
  if (large) Limits() = kLargeLimits;
  Settings().runOption = large ? OptionNormal : OptionRemoveAnnotations;
  Games().removeAnnotations = true;
  const auto plies = static_cast<int16_t>(std::atoi(argv[3]));
  std::string message;
  if (!LoadGames(argv[2], message)) {
    std::cerr << message << '\n';
    return 1;
  }
  if (!large) RemoveAnnotations();
  ReplayWork work;
  OwnReplay own;
  GameReplay& out = own.For(plies);
  for (int g = 1; g <= Games().count; ++g) {
    const GameEntry* game = &GameAt(g);
    const int32_t number = large ? game->fileNumber : g;
    if (large) {
      LeftOutCause cause;
      const int16_t extracted = CutMovesOf(Games().moves, g, work.cells, cause);
      if (extracted < 0) {
        std::cout << number << " left out: " << LeftOutCauseText(cause) << '\n';
        continue;
      }
      // Large mode replays the moves the load cut, as a run does.
      ReplayMoves(work, game->result, std::min(extracted, plies), out);
    } else {
      ReplayGame(work, *game, plies, out);
    }
    std::cout << number << ' ' << ResultText(game->result);
    for (const ReplayPly& ply : out.Plies().subspan(1)) std::cout << ' ' << Plain(TextOf(ply.move));
    if (!out.fault.empty()) std::cout << " left out: " << out.fault;
    std::cout << '\n';
  }
  return 0;
}
