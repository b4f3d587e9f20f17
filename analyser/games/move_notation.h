#pragma once
// Plays one move text of a game on the position model, repairing the
// notations real game files use (missing "x" or "+", "#", "=", "ep", needless
// or missing origin file, coordinate moves, pawn-capture shorthand) until the
// model accepts the move or no repair applies. The repaired text is never
// handed back: the game keeps the text as written.
#include <cstdint>
#include <string>
#include <string_view>

#include "position/position_model.h"

struct MoveOutcome {
  bool played;
  // 0 when played as written or from coordinate notation; otherwise the
  // MoveStatus of the first refusal (also when a repair then succeeded).
  int16_t status;
};

// The entry point for the replay loop, the board display and the loop scan.
MoveOutcome ApplyMoveText(PositionModel& model, std::string_view text);

// The steps ApplyMoveText is made of, open for testing.
// Repairs text for the refusal status and tries again, repairing each new
// refusal; true when the move has been played.
bool RepairMove(PositionModel& model, uint8_t status, std::string_view text);
// Settles an AmbiguousMove between exactly two candidates by naming each in turn.
bool ResolveAmbiguity(PositionModel& model, std::string_view text);
// Plays a text whose piece is named by a disambiguation; the outcome is the
// model's failed flag.
void TryDisambiguated(PositionModel& model, std::string_view text);
// Plays a converted text, with repairs; status 0 when played.
MoveOutcome TryMoveText(PositionModel& model, std::string_view text);
// Coordinate moves (e2e4, g1f3, Ng1f3) and pawn file captures (ed, exd).
MoveOutcome ReadAlternativeNotation(PositionModel& model, std::string_view text);
// On board: the destination rank of a pawn of colour on fromFile capturing
// onto toFile (files as letters), or 0 when there is none.
int16_t FindCapturingPawn(const Board& board, bool anyPiece, uint8_t colour, char fromFile, char toFile);
