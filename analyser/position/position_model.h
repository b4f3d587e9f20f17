#pragma once
// The board on which games are replayed, one half-move at a time, with the
// game state that the rules need (castling rights, history, king squares).
// A half-move goes Decode -> Resolve -> Execute; after each step the caller
// reads Failed() and Status().
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

enum PieceKind : uint8_t {
  NoPiece = 0,
  Pawn = 1,
  Knight = 2,
  Bishop = 3,
  Rook = 4,
  Queen = 5,
  King = 6,
  CastlingKind = 7,  // piece kind of a castling half-move in a MoveRecord
};

enum Colour : uint8_t { NoColour = 0, White = 1, Black = 2 };

// One square of the board. An empty square is all zero, except the marker
// cell: the square a pawn has just passed over by a two-square advance
// (kind 0, colour of that pawn, marker 1).
struct BoardCell {
  uint8_t kind;
  uint8_t colour;
  uint8_t marker;
};

// 64 cells, rank 1 first and within a rank file a first: the cell of file f
// and rank r (both 1..8) is cells[8 * (r - 1) + (f - 1)]. Copied, compared and
// indexed as a flat 192-byte block everywhere.
struct Board {
  BoardCell cells[64];
};
static_assert(sizeof(BoardCell) == 3);
static_assert(sizeof(Board) == 192);

// The board in 32 bytes, the form positions are stored and compared in:
// two 4-bit square codes a byte, byte i holding rank i/4 + 1, files
// 2*(i%4)+1 (high half) and the one after it (low half).
constexpr int kPackedCellsSize = 32;
using PackedCells = std::array<uint8_t, kPackedCellsSize>;

// The code of a square: 0 when empty, otherwise 2 * kind + colour - 1, so
// that the marker cell packs as an empty square.
constexpr uint8_t SquareCode(const BoardCell& cell) {
  return cell.kind == NoPiece ? 0 : static_cast<uint8_t>(2 * cell.kind + cell.colour - 1);
}

// The code of cell c.
inline uint8_t SquareCodeAt(const PackedCells& packed, int c) {
  return c % 2 == 0 ? static_cast<uint8_t>(packed[c / 2] >> 4) : static_cast<uint8_t>(packed[c / 2] & 0x0f);
}

// Puts the code of cell c into its half of byte c / 2.
inline void SetSquareCode(PackedCells& packed, int c, uint8_t code) {
  uint8_t& pair = packed[c / 2];
  pair = c % 2 == 0 ? static_cast<uint8_t>((pair & 0x0f) | code << 4) : static_cast<uint8_t>((pair & 0xf0) | code);
}

// Packs a board; the en-passant marker leaves no trace.
PackedCells PackCells(const Board& board);

constexpr int CellIndex(int file, int rank) { return 8 * (rank - 1) + (file - 1); }
constexpr bool OnBoard(int file, int rank) {
  return file >= 1 && file <= 8 && rank >= 1 && rank <= 8;
}

// Why a half-move was refused; 0 means no fault. 9 to 11 are unused.
enum MoveStatus : uint8_t {
  NoFault = 0,
  BadNotation = 1,
  PawnTargetOccupied = 2,
  PathBlocked = 3,
  NoPawnBehind = 4,
  NoPawnOnOrigin = 5,
  BadSquare = 6,
  CaptureOnEmpty = 7,
  OwnPieceOnTarget = 8,
  CaptureNotMarked = 12,
  NoPieceCanMove = 13,
  NeedlessDisambiguation = 14,
  AmbiguousMove = 15,
  PromotionMissing = 16,
  PromotionNotAllowed = 17,
  KingLeftInCheck = 18,
  CheckNotMarked = 19,
  CheckMarkedWrongly = 20,
  PromotionByNonPawn = 21,
  CastlingPathOccupied = 22,
  CastlingThroughCheck = 23,
  CastlingRightLost = 24,
  MateNotMarked = 25,
  MateMarkedWrongly = 26,
  DisambiguationShared = 27,
  HistoryFull = 28,  // the game already has the most half-moves a replay keeps
};

struct Square {
  int16_t file;
  int16_t rank;
};

// The square of a cell index, the other way round from CellIndex.
constexpr Square SquareOf(int cell) {
  return Square{static_cast<int16_t>(cell % 8 + 1), static_cast<int16_t>(cell / 8 + 1)};
}

// The half-move being processed; the history keeps one per executed half-move.
struct MoveRecord {
  int16_t fromFile;  // before Resolve: the disambiguation given in the text
  int16_t fromRank;
  int16_t toFile;  // castling: the king's destination
  int16_t toRank;
  uint8_t status;            // MoveStatus
  uint8_t side;              // Colour of the mover
  uint8_t pieceKind;         // PieceKind, 7 for castling
  uint8_t enPassantCapture;  // file + 10 * rank of the pawn taken en passant, else 0
  uint8_t promotion;         // kind 2..5 a pawn becomes, 0 none
  uint8_t disambiguation;    // 0 none, 1 origin rank given, 2 origin file given
  uint8_t castling;          // 0 none, 1 king side, 2 queen side
  uint8_t capture;           // 1 when the text marks a capture with "x"
  uint8_t failed;            // 1 when status is not 0
  uint8_t checkMark;         // 1 for "+"
  uint8_t mateMark;          // 1 for "++"
  char annotation[3];        // suffix signs in text order, blank when unused
};

struct CastlingState {
  uint8_t castled;
  uint8_t kingMoved;
  uint8_t aRookMoved;
  uint8_t hRookMoved;
};

struct Checker {
  uint8_t kind;
  int16_t file;
  int16_t rank;
};

constexpr int kHistorySize = 400;
constexpr int kCandidateListSize = 10;
constexpr int kCheckerListSize = 16;
constexpr int kPrimeTableSize = 192;

using CandidateList = std::array<Square, kCandidateListSize>;

// What a model keeps of its board beside the cells, for quick answers.
struct CellBits {
  uint64_t markers = 0;  // bit c set when cell c has its marker set
  // Bit c set in the entry of the square code of cell c: entry 0 holds the
  // empty cells, the others the pieces of a kind and colour (a piece always
  // has a colour, so no two kinds and colours share a code).
  uint64_t byCode[16]{};
  PackedCells packed{};
};

// A position with what play needs to go on from it: the board (marker cell
// included), the castling state of both sides and the ply count.
struct PlayState {
  Board board{};
  CastlingState castling[2]{};
  int16_t plyCount = 0;
};

class PositionModel {
public:
  // Obtains the history block and sets up the starting position.
  PositionModel();
  virtual ~PositionModel();
  PositionModel(const PositionModel&) = delete;
  PositionModel& operator=(const PositionModel&) = delete;

  // Starting position, White to move, all castling rights, empty history
  // when clearRecordedCount is true.
  void Reset(bool clearRecordedCount);
  // Copy of the board; clearMarker turns the marker cell into a plain empty cell.
  void GetBoard(bool clearMarker, Board& board) const;
  // The board itself, marker cell included, valid until the next change.
  const Board& CurrentBoard() const { return board_; }
  // The board packed, kept up to date with every half-move played.
  const PackedCells& Packed() const { return bits_.packed; }
  // The squares of the pieces of the last AmbiguousMove, in order found.
  void GetCandidates(int16_t& count, CandidateList& list) const;
  // Weighted sum of the board, a quick filter for equal positions.
  uint16_t PositionCode();

  // Reads a strict short algebraic text (at most 8 characters used) into
  // the work area; false with BadNotation when it does not fit.
  bool Decode(std::string_view text);
  // Finds the origin of the decoded half-move and tests it; board unchanged.
  bool Resolve();
  // Plays the resolved half-move and verifies check and mate marks; a
  // refused half-move leaves everything as it was.
  void Execute();
  // The text of history entry k (1..recorded count) as it was accepted.
  std::string HalfMoveText(int16_t k) const;

  // Whether side's king is attacked; listAll fills the checker list.
  bool InCheck(uint8_t side, bool listAll);
  // Whether side, whose king is in check, is mated.
  bool IsMate(uint8_t side);

  // Read access.
  bool Failed() const { return work_.failed != 0; }
  uint8_t Status() const { return work_.status; }
  int16_t PlyCount() const { return plyCount_; }
  int16_t RecordedCount() const { return recordedCount_; }
  const MoveRecord& WorkArea() const { return work_; }
  // History entry k, 1..recorded count.
  const MoveRecord& HistoryEntry(int16_t k) const { return history_[k - 1]; }
  const CastlingState& Castling(uint8_t side) const { return castling_[side - 1]; }
  // Rank 0 while nothing is cached.
  Square CachedKingSquare(uint8_t side) const {
    return kingCell_[side - 1] < 0 ? Square{0, 0} : SquareOf(kingCell_[side - 1]);
  }
  int16_t CheckerCount() const { return checkerCount_; }
  const Checker& CheckerEntry(int16_t i) const { return checkers_[i]; }

  // Puts an arbitrary placement on the board with the given ply count (the
  // side to move follows from it), empty history and all castling rights.
  // Positions that no short game reaches are set up this way.
  void SetPosition(const Board& board, int16_t plyCount);
  // The position as it stands, and putting one back (history emptied), so
  // that a walk can go on from any position it has passed.
  PlayState SaveState() const;
  void RestoreState(const PlayState& state);

private:
  BoardCell& Cell(int file, int rank) { return board_.cells[CellIndex(file, rank)]; }
  const BoardCell& Cell(int file, int rank) const { return board_.cells[CellIndex(file, rank)]; }
  void Refuse(MoveStatus status);
  void DecodeSuffix(std::string_view suffix);
  void ResolvePawn();
  void ResolvePawnAdvance();
  void ResolvePawnCapture();
  bool DestinationRefused();
  void ResolveKnight();
  void ResolveLinePiece();
  void ResolveKing();
  void ResolveCastling();
  void EvaluateCandidates(int16_t count, const CandidateList& found, MoveStatus none);
  // The king of side, from the cache when it is still right.
  bool FindKing(uint8_t side, int& cell);
  // Brings the cell bits and the packed board in line with cell c.
  void Refresh(int c) {
    const uint64_t bit = uint64_t{1} << c;
    const uint8_t code = SquareCode(board_.cells[c]);
    bits_.byCode[SquareCodeAt(bits_.packed, c)] &= ~bit;
    bits_.byCode[code & 15] |= bit;
    SetSquareCode(bits_.packed, c, code);
  }
  uint64_t Occupied() const { return ~bits_.byCode[0]; }
  // The cells of the pieces of a kind and colour.
  uint64_t Pieces(uint8_t kind, uint8_t colour) const { return bits_.byCode[(2 * kind + colour - 1) & 15]; }

  std::unique_ptr<MoveRecord[]> history_;
  int16_t plyCount_ = 0;
  int16_t recordedCount_ = 0;
  int16_t checkerCount_ = 0;
  int16_t candidateCount_ = 0;
  CandidateList candidates_{};
  Board board_{};
  CellBits bits_{};
  CastlingState castling_[2]{};
  Checker checkers_[kCheckerListSize]{};
  MoveRecord work_{};
  int8_t kingCell_[2] = {-1, -1};  // -1 while nothing is cached
  std::unique_ptr<uint16_t[]> primeTable_;
};

// The one model of the run: created at start-up, disposed of at shutdown.
void CreatePositionModel();
void DisposePositionModel();
PositionModel& Model();
