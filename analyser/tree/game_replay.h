#pragma once
// Entering a game into the tables is two steps. The replay plays its moves
// on a position model of its own and keeps what they reached; it touches
// nothing shared, so that many replays run at once. The merge enters those
// positions and moves into the tables, one game after the other in file
// order, which numbers positions and transitions by first appearance.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "games/game_store.h"
#include "games/move_text.h"
#include "position/position_model.h"
#include "tree/position_table.h"
#include "tree/transition_table.h"

// What the tables held of one ply before the batch being replayed: the
// number of its position (counted there by the replay), the cell of its
// move text, and whether the move from the position before is a transition
// already (0 and false: not yet); and the index shard of its position, so
// that the merge deals the ply without reading its key.
struct KnownPly {
  int32_t position = 0;
  int32_t text = 0;
  bool pair = false;
  uint16_t shard = 0;
};

// What one replay hands to the merge.
struct GameReplay {
  std::vector<PositionKey> keys;  // [0] the starting position, [p] after ply p
  std::vector<MoveText> moves;    // [p - 1] the move of ply p
  std::vector<KnownPly> known;    // [p] of keys[p], when the replay looked them up
  int16_t extracted = 0;          // half-moves cut from the move section
  GameResult result = GameResult::Unknown;
  std::string fault;  // why the replay stopped before the last of them
  LeftOutCause cause = LeftOutCause::BadMove;  // what the fault counts as
};

// What one replay works with; each thread has its own.
struct ReplayWork {
  std::unique_ptr<PositionModel> model = std::make_unique<PositionModel>();
  MoveCells cells;
  PositionHash hash = HashPosition;
  // Tables that nothing enters into while the replay runs, in which it looks
  // up what it reached and counts the positions it finds; none for a merge
  // game by game.
  PositionTable* positions = nullptr;
  const TransitionTable* transitions = nullptr;
  HeldCounts held;  // what the look-ups counted of the first positions
  GameSource source;  // reads a game's view
  GameEntry game;     // the game read from its view
};

// Replays game up to plies half-moves into out, and looks up and counts
// what it reached when the work names tables; the counts of the first
// positions are held in the work until FinishLookUps.
void ReplayGame(ReplayWork& work, const GameEntry& game, int16_t plies, GameReplay& out);
// Adds the counts the work holds to its tables.
void FinishLookUps(ReplayWork& work);
// Enters the replay of game g: the starting position under ply 1 like the
// position after the first move, every position reached and every move,
// the result at the last position when the replay went to its end. A
// returned text is why the run cannot go on: a fault of the replay or a
// full table.
std::string MergeGame(PositionTable& positions, TransitionTable& transitions, const GameReplay& replay,
                      int32_t g);
