// LoadGames on arbitrary file bytes: whatever the file holds, loading either
// fails with a message or fills the store with games that keep the reader's
// limits and whose move sections lie inside their texts.
#include "fuzz_support.h"
#include "games/game_store.h"
#include "support/text_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ResetRun();
  const std::string path = WriteInputFile(AsText(data, size));
  bool loaded = false;
  std::string message;
  // One Enter for every notice of a dropped game.
  const bool returned = RunWithConsole(EnterLines(static_cast<int>(size) + 2), [&] {
    loaded = LoadGames(path, message);
  });
  Require(returned, "loading ended the program");
  const GameStore& store = Games();
  if (!loaded) {
    Require(!message.empty() && message.size() <= kShortStringMax, "failure without a short message");
    Require(store.count == 0, "a failed load kept games");
    return 0;
  }
  Require(store.count >= 1 && store.count <= MaxGames, "game count out of range");
  for (int g = 1; g <= store.count; ++g) {
    const GameEntry& game = GameAt(g);
    Require(game.text.size() <= static_cast<std::size_t>(MaxGameText), "game text over the limit");
    Require(game.moveStart >= 0 && game.moveLength >= 0, "negative move section");
    Require(static_cast<std::size_t>(game.moveStart) + static_cast<std::size_t>(game.moveLength) <=
                game.text.size(),
            "move section outside the text");
    Require(game.result >= GameResult::Unknown && game.result <= GameResult::BlackWins, "bad result code");
  }
  return 0;
}
