#pragma once
// One generated game: an opening line of the book, then random legal moves,
// every move also played on the program's own position model as a check.
#include <cstdint>
#include <string>
#include <vector>

// A small, fast generator; a game's moves depend on its seed alone.
class Random {
public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // A number from 0 to bound - 1.
  uint64_t Below(uint64_t bound) { return Next() % bound; }

private:
  uint64_t state_;
};

struct GameRecord {
  std::vector<std::string> moves;  // standard move texts
  const char* result;              // "1-0", "0-1", "1/2-1/2"
};

// Plays a game of `plies` half-moves, fewer when it ends in mate or
// stalemate. Ends the process with a message if an opening move is not
// legal or the program's model disagrees about a board.
GameRecord PlayRandomGame(Random& random, int plies);
// Legal moves passed over, in all games so far, because the program's
// model refuses their text (a piece named by file or rank while a third
// piece of its kind shares that file or rank, for instance).
uint64_t RefusedMoves();
