/*
 * Holds the state side of the position model: setting up, saving and restoring a position, its
 * hash code, the refusal flags and the single shared instance. The board is kept twice, as cells
 * in board_ and as bit sets in bits_, and whatever replaces one here replaces the other with it.
 * Reset is the common base: the constructor calls it, and RestoreState, which SetPosition also
 * goes through, runs it before laying its own state on top.
 */
#include <new>

#include "position/position_model.h"
#include "support/error_reports.h"

namespace {

constexpr uint8_t kBackRank[8] = {Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook};

std::unique_ptr<PositionModel>& TheModel() {
  static std::unique_ptr<PositionModel> model;
  return model;
}

// Entry 1 is 1, then the primes from 3 upwards: 192 weights, the last 1163.
void BuildPrimeTable(uint16_t* table) {
  table[0] = 1;
  int filled = 1;
  for (int n = 3; filled < kPrimeTableSize; ++n) {
    bool prime = true;
    // Trial division up to the square root: 9 falls at d = 3, while 11 passes because 4 * 4
    // already exceeds it.
    for (int d = 2; d * d <= n && prime; ++d) prime = n % d != 0;
    if (prime) table[filled++] = static_cast<uint16_t>(n);
  }
}

Board StartingBoard() {
  Board board{};
  for (int file = 1; file <= 8; ++file) {
    board.cells[CellIndex(file, 1)] = {kBackRank[file - 1], White, 0};
    board.cells[CellIndex(file, 2)] = {Pawn, White, 0};
    board.cells[CellIndex(file, 7)] = {Pawn, Black, 0};
    board.cells[CellIndex(file, 8)] = {kBackRank[file - 1], Black, 0};
  }
  return board;
}

CellBits BitsOf(const Board& board) {
  CellBits bits;
  for (int c = 0; c < 64; ++c) {
    // One bit set per piece code, with bit c standing for cell c; empty cells are entered under
    // their own code as well.
    bits.byCode[SquareCode(board.cells[c]) & 15] |= uint64_t{1} << c;
    if (board.cells[c].marker != 0) bits.markers |= uint64_t{1} << c;
  }
  bits.packed = PackCells(board);
  return bits;
}

}  // namespace

PositionModel::PositionModel() : history_(new (std::nothrow) MoveRecord[kHistorySize]) {
  if (!history_) Reporter().Report("9---Not enough memory", 999, 5010);
  Reset(true);
}

PositionModel::~PositionModel() = default;

void PositionModel::Reset(bool clearRecordedCount) {
  if (clearRecordedCount) recordedCount_ = 0;
  work_.failed = 0;
  work_.status = NoFault;
  plyCount_ = 0;
  // -1 means no king located yet; FindKing fills the entry from the bits at the next check test.
  kingCell_[0] = kingCell_[1] = -1;
  castling_[0] = castling_[1] = CastlingState{};
  // Both are computed once and copied on each later reset, so starting a new game costs no rebuild
  // of the bits.
  static const Board start = StartingBoard();
  static const CellBits startBits = BitsOf(start);
  board_ = start;
  bits_ = startBits;
}

// The empty castling entries give both sides a fresh CastlingState, whatever the model held
// before.
void PositionModel::SetPosition(const Board& board, int16_t plyCount) { RestoreState({board, {}, plyCount}); }

PlayState PositionModel::SaveState() const { return {board_, {castling_[0], castling_[1]}, plyCount_}; }

void PositionModel::RestoreState(const PlayState& state) {
  // Must come first: it clears the refusal, the king cache and the recorded count, but also sets
  // the starting position, which the lines below overwrite. PlayState carries no bits, so they are
  // derived again from the board.
  Reset(true);
  board_ = state.board;
  bits_ = BitsOf(board_);
  castling_[0] = state.castling[0];
  castling_[1] = state.castling[1];
  plyCount_ = state.plyCount;
}

void PositionModel::GetBoard(bool clearMarker, Board& board) const {
  board = board_;
  if (!clearMarker) return;
  // Works on the caller's copy; the marker in board_ stays.
  for (BoardCell& cell : board.cells) {
    if (cell.marker != 0) cell = BoardCell{0, 0, 0};
  }
}

void PositionModel::GetCandidates(int16_t& count, CandidateList& list) const {
  count = candidateCount_;
  list = candidates_;
}

uint16_t PositionModel::PositionCode() {
  if (!primeTable_) {
    primeTable_.reset(new uint16_t[kPrimeTableSize]);
    BuildPrimeTable(primeTable_.get());
  }
  // Byte i (from 1) of the board has weight entry i; the marker byte and the
  // whole marker cell do not count, so a two-square advance does not change
  // the code. Colour bytes (even i) are shifted into the high byte.
  uint16_t code = 0;
  // Cell 0 uses bytes 1 and 2, weights 1 and 3, with the colour product shifted; cell 1 uses bytes
  // 4 and 5, weights 7 and 11, with the kind product shifted. Sums wrap at 16 bits, so different
  // positions can share a code.
  for (int c = 0; c < 64; ++c) {
    const BoardCell& cell = board_.cells[c];
    if (cell.marker == 1) continue;
    const int kindByte = 3 * c + 1;
    const int colourByte = 3 * c + 2;
    uint16_t kindValue = static_cast<uint16_t>(cell.kind * primeTable_[kindByte - 1]);
    uint16_t colourValue = static_cast<uint16_t>(cell.colour * primeTable_[colourByte - 1]);
    if (kindByte % 2 == 0) kindValue = static_cast<uint16_t>(kindValue << 8);
    if (colourByte % 2 == 0) colourValue = static_cast<uint16_t>(colourValue << 8);
    code = static_cast<uint16_t>(code + kindValue + colourValue);
  }
  return code;
}

void PositionModel::Refuse(MoveStatus status) {
  work_.failed = 1;
  work_.status = status;
}

void CreatePositionModel() {
  if (!TheModel()) TheModel() = std::make_unique<PositionModel>();
}

void DisposePositionModel() { TheModel().reset(); }

PositionModel& Model() {
  // Creates the model on demand, so a call after DisposePositionModel yields a new one at the
  // starting position; references taken before the disposal are dangling.
  CreatePositionModel();
  return *TheModel();
}
