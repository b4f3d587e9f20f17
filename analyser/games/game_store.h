#pragma once
// The games of the collection, held in memory for the whole run: each game's
// text (lines joined by CR), where its moves begin, how long its move section
// is, and its result. Loaded once from the games file by LoadGames.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "games/game_filters.h"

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
  std::string text;       // lines joined by CR; ends with the result token
  int16_t moveStart = 0;  // index of the "1" of White's first move
  int16_t moveLength = 0; // move section, up to the separator before the token
  GameResult result = GameResult::Unknown;
};

struct GameStore {
  std::vector<GameEntry> entries;  // MaxGames slots while loaded
  int32_t count = 0;
  GameFilter filter;       // set before loading; games it refuses are not stored
  int32_t filteredOut = 0; // games the filter refused in the last load
};

// The one store of the run.
GameStore& Games();
// Game g, numbered from 1.
GameEntry& GameAt(int g);

// Reads the named file into the store. On failure returns false with the
// reason in message (at most 255 characters); message is untouched otherwise.
bool LoadGames(const std::string& name, std::string& message);
// Releases every text and the table; count becomes 0.
void FreeGames();

// The open games file, read as squeezed lines with a running line count.
struct GameSource {
  std::FILE* file = nullptr;
  std::vector<char> block;      // read-ahead from the file
  std::size_t blockPos = 0;
  std::size_t blockEnd = 0;
  bool inputEnded = false;      // no byte left, or a Ctrl-Z met
  int32_t lineCount = 0;        // physical lines read so far
  std::string line;             // the line buffer
  std::string gameText;         // the text of the game being read
};

enum class ReadError : int16_t { None, EndOfFile, TextTooLong, TextAfterLastGame, MoveOneNotFound, SetUpPosition };

// True when the source has no more input (end of file or Ctrl-Z).
bool AtEndOfInput(GameSource& source);
// Reads the next line, squeezed, counting it. False when the input had ended.
bool ReadGameLine(GameSource& source, std::string& line);
// Reads one game into entry; ReadError::None when a game was delivered. A game
// that starts from a set-up position is not delivered (SetUpPosition).
ReadError ReadNextGame(GameSource& source, GameEntry& entry);
// Fills the store from the source, reporting dropped games on the console.
void ReadAllGames(GameSource& source);

// True when the squeezed line ends a game; gives the token's length and result.
bool IsTerminatorLine(std::string_view line, int& tokenLength, GameResult& result);
// True when the tag lines of header say the game starts from a set-up
// position: a FEN tag, or SetUp "1".
bool StartsFromSetUpPosition(std::string_view header);
// Index of the "1" that begins White's first move, or -1.
int FindFirstMove(std::string_view text);
// Appends a stored game text to out in file form (CR LF line ends, an empty
// line after the tags).
void WriteGameText(std::string& out, const std::string& text);
