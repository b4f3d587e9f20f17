// Annotation removal on an arbitrary game text stored as the reader would:
// the text only shrinks, keeps everything before the move section, and the
// cleaned part holds no tab, no blank at either end or after another blank,
// and none before a line end unless the text had tabs; the recomputed move
// section stays inside the text and can still be cut into moves. Option r's
// cleaning leaves no sign.
#include <algorithm>

#include "fuzz_support.h"
#include "games/annotation_removal.h"
#include "games/game_store.h"
#include "games/move_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  ResetRun();
  const std::string text(AsText(data + 1, std::min<std::size_t>(size - 1, MaxGameText)));
  const std::size_t start = data[0] % (text.size() + 1);

  std::string stripped = text;
  bool returned = RunWithConsole(EnterLines(4), [&] { StripAnnotations(stripped, start); });
  Require(returned, "stripping ended the program");
  Require(stripped.size() <= text.size(), "stripping made the text longer");
  Require(stripped.compare(0, start, text, 0, start) == 0, "stripping changed the text before its start");
  const std::string_view cleaned = std::string_view(stripped).substr(start);
  Require(cleaned.find('\t') == std::string::npos, "a tab is left");
  Require(cleaned.find("  ") == std::string::npos, "blanks are left in a run");
  // Tabs turn into blanks only after the blanks before line ends are gone;
  // stored game texts hold none, their lines being squeezed when read.
  Require(text.find('\t') != std::string::npos || cleaned.find(" \r") == std::string::npos,
          "a blank is left before a line end");
  Require(cleaned.empty() || (cleaned.front() != ' ' && cleaned.back() != ' '), "a blank is left at an end");

  // Option r's form of the cleaning also drops every "!" and "?".
  std::string replayForm;
  CleanMoveSection(cleaned, replayForm);
  Require(replayForm.size() <= cleaned.size(), "cleaning made the text longer");
  Require(replayForm.find_first_of("!?") == std::string::npos, "a sign is left");

  GameStore& store = Games();
  store.entries.clear();
  store.entries.resize(1);
  store.count = 1;
  GameEntry& game = GameAt(1);
  game.text = text;
  game.moveStart = static_cast<int16_t>(std::max(0, FindFirstMove(text)));
  returned = RunWithConsole(EnterLines(4), [&] {
    RemoveAnnotations();
    ExtractMoves(MaxPlies, game);
  });
  Require(returned, "annotation removal ended the program");
  Require(game.moveStart >= 0 && game.moveLength >= 0, "negative move section");
  Require(static_cast<std::size_t>(game.moveStart) + static_cast<std::size_t>(game.moveLength) <=
              game.text.size(),
          "move section outside the text");
  return 0;
}
