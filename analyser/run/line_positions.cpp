/*
 * Replays the browser's line on one shared model: each step restores the snapshot saved before a
 * ply, then applies a move text to it.
 */
#include "run/line_positions.h"

#include "games/move_notation.h"
#include "position/standard_notation.h"

namespace {

// Plays text from the position before ply; false where it cannot be played.
bool PlayFrom(LinePositions& line, int16_t ply, const std::string& text) {
  const std::optional<PlayState>& before = line.before[ply];
  if (!before) return false;
  line.model.RestoreState(*before);
  return ApplyMoveText(line.model, text).played;
}

}  // namespace

void StartLinePositions(LinePositions& line) {
  line.model.Reset(true);
  line.before[1] = line.model.SaveState();
}

void PlayLineMove(LinePositions& line, int16_t ply, const std::string& moveText) {
  // Cleared first, so a move that fails leaves no position from an earlier choice, and PlayFrom
  // then refuses the next ply too.
  line.before[ply + 1].reset();
  if (PlayFrom(line, ply, moveText)) line.before[ply + 1] = line.model.SaveState();
}

std::string StandardMoveName(LinePositions& line, int16_t ply, const Candidate& c) {
  if (GamesThrough(c) == 0 || !PlayFrom(line, ply, c.moveText)) return c.moveText;
  return StandardMoveText(line.model, *line.before[ply]);
}
