#pragma once
// The games of the collection, held in memory for the whole run: each game's
// text (lines joined by CR), where its moves begin, how long its move section
// is, and its result. Loaded once from the games file by LoadGames.
#include <cstdint>
#include <cstddef>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "games/game_filters.h"
#include "support/mapped_file.h"

enum class GameResult : int16_t { Unknown = 0, WhiteWins = 1, Draw = 2, BlackWins = 3 };

constexpr int16_t MaxGames = 4000;
constexpr int MaxGameText = 7000;
// A longer line of the games file keeps its first 65,533 characters.
constexpr int MaxLineLength = 65533;

struct ResultToken {
  std::string_view token;
  GameResult result;
};
// The words that end a game, in the order they are tried.
extern const ResultToken ResultTokens[18];

struct GameEntry {
  std::string text;       // lines joined by CR; ends with the result token (empty for a view)
  int32_t moveStart = 0;  // index of the "1" of White's first move
  int32_t moveLength = 0; // move section, up to the separator before the token
  GameResult result = GameResult::Unknown;
  GameFacts facts;  // ratings and year, from its tags
  // A game kept as a view of the mapped file: its bytes, the number of its
  // first line and its number among all the games of the file.
  uint64_t viewStart = 0;
  uint64_t viewLength = 0;
  int64_t line = 0;
  int64_t fileNumber = 0;
  uint32_t source = 0;  // of an opened tree's games: the games file it is in
  // Of a view: where the line that begins its move section begins, from the
  // view's start, so that a replay reads no tags; 0 where the reader could
  // not tell it apart (the view is read whole).
  uint32_t movesAt = 0;
};

// Why a game was left out when games that cannot be used are skipped.
// (Games from a set-up position are left out in either mode and counted apart.)
enum class LeftOutCause : uint8_t { NoMoveOne, BrokenResult, BadMove, TextAfterLastGame };
constexpr int kLeftOutCauses = 4;
constexpr std::size_t kLeftOutShown = 5;

struct LeftOutGame {
  int64_t game = 0;  // number among all the games of the file
  int64_t line = 0;
  LeftOutCause cause = LeftOutCause::NoMoveOne;
  std::string detail;  // the move that could not be played
};

struct LeftOutGames {
  int64_t read = 0;  // games met in the file
  std::array<int64_t, kLeftOutCauses> counts{};
  std::vector<LeftOutGame> first;  // the first few by game number
};

// Counts a game left out and keeps it among the first few.
void NoteLeftOut(LeftOutGames& games, LeftOutGame game);
const char* LeftOutCauseText(LeftOutCause cause);

// The entries of the games, in a block of their own once they are many. A
// million games take a hundred megabytes of entries: a table of that size
// is made, moved and taken down on every core, not one entry after the
// other on one, so that the games read in stretches are joined at once.
class GameEntries {
 public:
  GameEntries() = default;
  GameEntries(GameEntries&& other) noexcept { swap(other); }
  GameEntries& operator=(GameEntries&& other) noexcept {
    GameEntries(std::move(other)).swap(*this);
    return *this;
  }
  GameEntries(const GameEntries&) = delete;
  GameEntries& operator=(const GameEntries&) = delete;
  ~GameEntries();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  GameEntry* data() { return entries_; }
  const GameEntry* data() const { return entries_; }
  GameEntry& operator[](std::size_t i) { return entries_[i]; }
  const GameEntry& operator[](std::size_t i) const { return entries_[i]; }
  GameEntry* begin() { return entries_; }
  GameEntry* end() { return entries_ + size_; }
  const GameEntry* begin() const { return entries_; }
  const GameEntry* end() const { return entries_ + size_; }

  // Room for n entries: those held move along where it has less.
  void reserve(std::size_t n);
  // n entries: new ones as a default entry, those past n taken down.
  void resize(std::size_t n);
  void clear() { resize(0); }
  void swap(GameEntries& other) noexcept {
    std::swap(entries_, other.entries_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  GameEntry* entries_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A games file as a tree file names it: the views of its games are
// offsets into it, and hold only while it is as it was.
struct GamesFileIdentity {
  std::string name;
  uint64_t size = 0;
  timespec modified{};
};

// The most half-moves of a game that are replayed.
constexpr int16_t MaxPlies = 400;

// The moves a large-mode replay takes of each game, cut as the games are
// read (games/cut_moves.h): game g's begin at starts[g - 1], which names a
// part and an offset in it.
struct CutMoves {
  // Set before loading: the most a game keeps (a run's plies; a replay of
  // fewer takes the first of them).
  int16_t plies = MaxPlies;
  std::vector<std::string> parts;
  std::vector<uint64_t> starts;
};

struct GameStore {
  GameEntries entries;  // MaxGames slots while loaded
  int32_t count = 0;
  GameFilter filter;       // set before loading; games it refuses are not stored
  // Set before loading: the games' annotations are removed, so that their
  // comments and variations are read as such (a result inside a comment
  // ends no game).
  bool removeAnnotations = false;
  // Set before loading, large mode: only these bytes of the file are read,
  // from a place where a game begins (FindCutPoints), their games' lines and
  // offsets those of the whole file.
  std::size_t rangeStart = 0;
  std::size_t rangeEnd = SIZE_MAX;  // the whole file
  int64_t rangeLine = 0;  // the number of the line at rangeStart; 0: counted
  int32_t filteredOut = 0; // games the filter refused in the last load
  // The games file as loaded, and its mapping while games are read from
  // it (large mode keeps them as views of it).
  std::string fileName;
  MappedFile mapping;
  LeftOutGames leftOut;
  CutMoves moves;
  // The games files of the games of an opened tree file (GameEntry::source);
  // empty after a load. Each is mapped when a game of it is asked for.
  std::vector<GamesFileIdentity> sources;
  std::size_t mappedSource = 0;
  // Why the games file last asked for is not there as it was saved; empty
  // when it is.
  std::string sourceProblem;
};

// The one store of the run.
GameStore& Games();
// Game g, numbered from 1.
GameEntry& GameAt(int g);
// Game g with its text, as the dialogue shows and exports it: a view read
// and cleaned into a buffer that the next call reuses. What was read of a
// file that changed is no game of it: GamesFileChange tells, after the read.
const GameEntry& GameWithText(int g);
// Why the games can no longer be read from the mapped file: "The games
// file changed while it was read: NAME shrank from 2514 to 0 bytes" (at most
// 255 characters); empty while the file is as it was loaded, or not mapped.
// For an opened tree, the sourceProblem of the last game asked for.
std::string GamesFileChange();

// The games file loaded, as a tree file names it.
GamesFileIdentity LoadedGamesFile();
// Maps the games file of game (of an opened tree) where it is not mapped;
// false, with the reason in sourceProblem, when it is missing or no longer
// as the tree file names it.
bool MapSourceOf(const GameEntry& game);
// Whether every games file of an opened tree is as the tree file names it;
// false, with the first problem in sourceProblem, when one is not.
bool SourcesAsSaved();

// Reads the named file into the store. On failure returns false with the
// reason in message (at most 255 characters); message is untouched otherwise.
// A file that large mode cannot map for want of memory throws std::bad_alloc.
bool LoadGames(const std::string& name, std::string& message);
// A place where the games file may be cut: its byte offset and the number
// of the line that begins there.
struct CutPoint {
  std::size_t offset = 0;
  int64_t line = 0;
  bool operator==(const CutPoint&) const = default;
};
// Where large mode may cut the named games file into up to parts stretches
// at games' ends so that each stretch, read alone, reads as in the whole
// file: the cuts, ascending. False, with the reason in message as LoadGames
// gives it, when the file cannot be read.
bool FindCutPoints(const std::string& name, std::size_t parts, std::vector<CutPoint>& cuts, std::string& message);
// Releases every text, the table, the cut moves, the mapping and the games
// files of an opened tree; count becomes 0. The
// games left out stay, for the report of a load that kept none.
void FreeGames();
// Releases the cut moves, once the replay has taken them.
void ReleaseCutMoves();

// How a games file is read: the default mode's limits, or large mode's.
struct ReadRules {
  int32_t textLimit = MaxGameText;
  std::size_t lineLimit = MaxLineLength;  // bytes of a line kept
  bool keepText = true;         // games stored take a copy of their text
  // A tag line after a line of a game's moves (one that begins with a move
  // number) begins the next game: the game before it lost its result
  // (large mode reads the mapped file so).
  bool tagsBeginGames = false;
  // Games are read with their comments and variations as such (SectionLexer),
  // for their annotations are removed.
  bool removeAnnotations = false;
  // A Ctrl-Z is read as a blank instead of ending the input: a
  // concatenation of old files holds one at each seam.
  bool ctrlZIsBlank = false;
};

// The open games file, read as squeezed lines with a running line count;
// or, without a file, bytes already in memory (a mapped file, a game's view).
struct GameSource {
  std::FILE* file = nullptr;
  std::vector<char> block;      // read-ahead from the file
  const char* bytes = nullptr;  // the read-ahead, or the bytes in memory
  std::size_t blockPos = 0;
  std::size_t blockEnd = 0;
  std::size_t lineStart = 0;    // where the last line read began
  std::size_t gameStart = 0;    // where the first line of the last game began
  int64_t gameLine = 0;         // and its line number
  std::size_t movesAt = 0;      // its GameEntry::movesAt
  ReadRules rules;
  bool inputEnded = false;      // no byte left, or a Ctrl-Z met
  std::size_t ctrlZAt = SIZE_MAX;  // where a Ctrl-Z ended the input
  int64_t lineCount = 0;        // physical lines read so far
  std::string line;             // the line buffer
  std::string gameText;         // the text of the game being read
};

enum class ReadError : int16_t {
  None,
  EndOfFile,
  TextTooLong,
  TextAfterLastGame,
  MoveOneNotFound,
  SetUpPosition,
  NoResult
};

// The byte that ends the input wherever it stands.
constexpr char kCtrlZ = 26;
// True when the source has no more input (end of file or Ctrl-Z).
bool AtEndOfInput(GameSource& source);
// Reads the next line, squeezed, counting it. False when the input had ended.
bool ReadGameLine(GameSource& source, std::string& line);
// Reads one game into entry, its text into the source's game text;
// ReadError::None when a game was delivered. A game that starts from a
// set-up position is not delivered (SetUpPosition).
ReadError ReadNextGame(GameSource& source, GameEntry& entry);
// Reads the view of a game into into, with its text, through source, and
// cleans its annotations; a game that cannot be read gives the cause.
bool ReadGameView(const GameEntry& view, GameSource& source, GameEntry& into, LeftOutCause& cause);
// Fills the store from the source, reporting dropped games on the console;
// false, with GamesFileChange() in message and nothing reported, when the
// mapped file changed while it was read.
bool ReadAllGames(GameSource& source, std::string& message);

// True when the squeezed line ends a game; gives the token's length and result.
bool IsTerminatorLine(std::string_view line, int& tokenLength, GameResult& result);
// True when the squeezed line is a tag pair: "[" and a letter, ending in "]".
bool IsTagLine(std::string_view line);
// True when the tag lines of header say the game starts from a set-up
// position: a FEN tag, or SetUp "1", their names in any case.
bool StartsFromSetUpPosition(std::string_view header);
// Index of the "1" that begins White's first move, or -1.
int FindFirstMove(std::string_view text);
// Appends a stored game text to out in file form (CR LF line ends, an empty
// line after the tags).
void WriteGameText(std::string& out, const std::string& text);
