#pragma once
// Entering a game into the tables is two steps. The replay plays its moves
// on a position model of its own and keeps what they reached; it touches
// nothing shared, so that many replays run at once. The merge enters those
// positions and moves into the tables, one game after the other in file
// order, which numbers positions and transitions by first appearance.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "games/game_store.h"
#include "games/move_text.h"
#include "position/position_model.h"
#include "tree/position_table.h"
#include "tree/transition_table.h"

// What the tables held of one ply before the batch being merged: the
// number of its position (counted there by the look-up), the cell of its
// move text, and whether the move from the position before is a transition
// already (0 and false: not yet); and the index shard of its position, so
// that the merge deals the ply without reading its key.
struct KnownPly {
  int32_t position = 0;
  int32_t text = 0;
  bool pair = false;
  uint16_t shard = 0;
};

// One ply of a replay: the position it reached ([0]: the starting one),
// the move that reached it (none at [0]), and what the tables held of both
// when the replay looked them up.
struct ReplayPly {
  PositionKey key;
  MoveText move;
  KnownPly known;
};

// What one replay hands to the merge. Its plies lie in room, which its
// owner gives it, for the starting position and every half-move asked for.
struct GameReplay {
  std::span<ReplayPly> room;
  int16_t played = 0;     // half-moves played: room[0..played] hold what they reached
  int16_t extracted = 0;  // half-moves cut from the move section
  GameResult result = GameResult::Unknown;
  std::string fault;  // why the replay stopped before the last of them
  LeftOutCause cause = LeftOutCause::BadMove;  // what the fault counts as

  std::span<ReplayPly> Plies() { return room.first(static_cast<std::size_t>(played) + 1); }
  std::span<const ReplayPly> Plies() const { return room.first(static_cast<std::size_t>(played) + 1); }
};

// A replay with room of its own, for replays one at a time.
struct OwnReplay {
  std::vector<ReplayPly> room;
  GameReplay replay;
  // The replay, with room for plies half-moves.
  GameReplay& For(int16_t plies);
};

// Room for the plies of many replays, taken once and not filled: a replay
// writes each ply it reaches before anything reads it. Memory of a batch
// of replays is one block, not a heap growth for every game.
class ReplayRoom {
 public:
  ReplayRoom() = default;
  ReplayRoom(ReplayRoom&& other) noexcept { *this = std::move(other); }
  ReplayRoom& operator=(ReplayRoom&& other) noexcept {
    std::swap(plies_, other.plies_);
    std::swap(size_, other.size_);
    return *this;
  }
  ~ReplayRoom();
  // Room for n plies at least; what it held before may be lost.
  void Reserve(std::size_t n);
  std::span<ReplayPly> Slice(std::size_t first, std::size_t n) { return {plies_ + first, n}; }

 private:
  void Release();
  ReplayPly* plies_ = nullptr;
  std::size_t size_ = 0;
};

// What one replay works with; each thread has its own.
struct ReplayWork {
  std::unique_ptr<PositionModel> model = std::make_unique<PositionModel>();
  MoveCells cells;
  PositionHash hash = HashPosition;
  // Tables that nothing enters into while replays are looked up in them,
  // where the positions found are counted; none for a merge game by game.
  PositionTable* positions = nullptr;
  const TransitionTable* transitions = nullptr;
  HeldCounts held;  // what the look-ups counted of the first positions
};

// Replays game up to plies half-moves into out, whose room holds plies + 1
// of them; it reads no table.
void ReplayGame(ReplayWork& work, const GameEntry& game, int16_t plies, GameReplay& out);
// The same for the first extracted moves of the work's cells, of a game
// with the result.
void ReplayMoves(ReplayWork& work, GameResult result, int16_t extracted, GameReplay& out);
// Looks up and counts in the work's tables what the replay out reached,
// unless it stopped at a fault; the counts of the first positions are held
// in the work until FinishLookUps.
void LookUpReplay(ReplayWork& work, GameReplay& out);
// Adds the counts the work holds to its tables.
void FinishLookUps(ReplayWork& work);
// Enters the replay of game g: the starting position under ply 1 like the
// position after the first move, every position reached and every move,
// the result at the last position when the replay went to its end. A
// returned text is why the run cannot go on: a fault of the replay or a
// full table.
std::string MergeGame(PositionTable& positions, TransitionTable& transitions, const GameReplay& replay,
                      int32_t g);
