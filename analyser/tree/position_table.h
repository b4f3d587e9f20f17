#pragma once
// The distinct positions that the replayed games pass through. A position is
// packed into 32 bytes and kept in one of 16 slots chosen by the byte sum of
// its packed board; after the replay an index maps each position number to
// its record. The count of positions is RunState::uniquePositions.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "position/position_model.h"

constexpr int kSlotCount = 16;
constexpr int16_t kSlotCapacity = 700;
constexpr int16_t kMaxPositions = 32000;
constexpr int kPackedBoardSize = 32;

// Two 4-bit square codes a byte: byte i holds rank i/4 + 1, files
// 2*(i%4)+1 (high half) and the one after it (low half). Code 0 is an empty
// square, otherwise 2 * kind + colour - 1.
using PackedBoard = std::array<uint8_t, kPackedBoardSize>;

struct PositionRecord {
  PackedBoard board{};
  int16_t number = 0;
  int16_t whiteWins = 0;
  int16_t draws = 0;  // unknown results count here too
  int16_t blackWins = 0;
  int16_t occurrences = 0;
  int16_t firstGame = 0;  // 0 for the end-marker position
  uint8_t sideFlag = 0;   // 1 when entered under an odd ply
};

struct PositionSlot {
  std::unique_ptr<PositionRecord[]> records;  // kSlotCapacity, record j at [j - 1]
  int16_t fill = 0;
};

struct PositionIndexEntry {
  int16_t number = 0;
  int16_t record = 0;  // 1..kSlotCapacity within its slot
  // Order number after cycle handling; the depth after back-solving.
  int16_t order = 0;
  uint8_t slot = 0;
};

// Why entering a position stopped the run.
enum class PositionFault { None, SlotFull, TooManyPositions };

struct PositionTable {
  std::array<PositionSlot, kSlotCount> slots;
  // Entry k for position number k; entry 0 is unused.
  std::vector<PositionIndexEntry> index;
  // Set by the last EnterPosition that stored a new record, cleared by the
  // next recorded transition.
  bool newPosition = false;
  int16_t endMarker = 0;
};

// The one table of the run.
PositionTable& Positions();

// Obtains the 16 slots, all empty.
void PreparePositions(PositionTable& table);
// Gives back the slots and the index.
void ReleasePositions(PositionTable& table);

// Packs a board; the en-passant marker leaves no trace.
PackedBoard PackBoard(const Board& board);
// The slot of a packed board: the sum of its bytes modulo 16.
int SlotOf(const PackedBoard& packed);
// The candidate record for a board entered under ply and game. Counts the
// game result from RunState when result applies (an unknown result counts
// as a draw and sets unknownResultsSeen).
PositionRecord PackPosition(const Board& board, int16_t ply, int16_t game);

// Looks the position up in its slot and stores it if it is new; sets
// RunState::currentPosition and the new-position flag. On a fault nothing
// is stored and the caller ends the run with PositionFaultText.
PositionFault EnterPosition(PositionTable& table, const Board& board, int16_t ply, int16_t game);
const char* PositionFaultText(PositionFault fault);

// Enters the empty board under ply 0 for game 0 as the end-marker position.
PositionFault EnterEndMarker(PositionTable& table);

// One entry per position, order words 0.
void BuildPositionIndex(PositionTable& table);
// The record of position number (1..uniquePositions) through the index.
PositionRecord& LocateRecord(PositionTable& table, int16_t number);
