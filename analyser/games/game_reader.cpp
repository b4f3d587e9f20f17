#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "games/char_runs.h"
#include "games/game_store.h"
#include "run/console_window.h"
#include "run/prompt_helpers.h"
#include "support/file_services.h"
#include "support/text_utils.h"

namespace {

constexpr std::size_t kReadAhead = 1 << 16;
constexpr std::size_t kMessageMax = 255;

// The I/O result a failed open reports, in the numbering users know from
// file errors (2 file not found, 3 path not found, 4 too many open files,
// 5 access denied).
int OpenResult(int error) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG: return 3;
    case EMFILE:
    case ENFILE: return 4;
    default: return 5;
  }
}

// Opens name for reading; only a regular file can be read as a games file.
int OpenSource(GameSource& source, const std::string& name) {
  int fd = OpenRegularFile(name, O_RDONLY);
  if (fd < 0) return OpenResult(errno);
  source.file = fdopen(fd, "rb");
  if (source.file == nullptr) {
    close(fd);
    return OpenResult(errno);
  }
  source.block.resize(kReadAhead);
  return 0;
}

void WriteLocationLine(const GameSource& source, int gamesStored) {
  EndLine();
  WriteText("Error in game text at or about Line ");
  WriteInt(source.lineCount);
  WriteText(", Game ");
  WriteInt(gamesStored);
  WriteText(" or ");
  WriteInt(gamesStored + 1);
  EndLine();
}

void WriteNotice(const char* text) {
  EndLine();
  WriteText(text);
  EndLine();
  PressEnterToContinue();
}

void ReportDroppedGame(ReadError error, const GameSource& source, int gamesStored) {
  switch (error) {
    case ReadError::TextTooLong:
      WriteLocationLine(source, gamesStored);
      WriteNotice("Too much game text preceding terminator");
      break;
    case ReadError::TextAfterLastGame:
      WriteNotice("Non-blank text follows last game");
      break;
    case ReadError::MoveOneNotFound:
      WriteLocationLine(source, gamesStored);
      WriteNotice("Move 1 not found");
      break;
    case ReadError::None:
    case ReadError::EndOfFile:
    case ReadError::SetUpPosition:
      break;
  }
}

void ReleaseWorkBuffers(GameSource& source) {
  std::string().swap(source.line);
  std::string().swap(source.gameText);
}

}  // namespace

GameStore& Games() {
  static GameStore store;
  return store;
}

GameEntry& GameAt(int g) { return Games().entries[g - 1]; }

ReadError ReadNextGame(GameSource& source, GameEntry& entry) {
  std::string& text = source.gameText;
  text.clear();
  int tokenLength = 0;
  GameResult result = GameResult::Unknown;
  for (;;) {
    if (!ReadGameLine(source, source.line)) return ReadError::EndOfFile;
    bool atEnd = AtEndOfInput(source);
    if (source.line.empty() && !atEnd) continue;  // empty lines belong to no game
    bool terminator = IsTerminatorLine(source.line, tokenLength, result);
    if (text.size() + source.line.size() + (terminator ? 0 : 1) > MaxGameText) {
      return ReadError::TextTooLong;
    }
    text += source.line;
    if (terminator) break;
    text += '\r';
    if (atEnd) return text[0] == '\r' ? ReadError::EndOfFile : ReadError::TextAfterLastGame;
  }
  // "1. e4" and "1 . e4" both become "1.e4".
  DropRunsBefore(text, ' ', '.');
  DropRunsAfter(text, ' ', '.');
  int moveStart = FindFirstMove(text);
  // Its moves would be replayed from the usual starting position, where they
  // build a wrong tree or are not legal at all.
  if (StartsFromSetUpPosition(std::string_view(text).substr(0, moveStart < 0 ? text.size() : moveStart))) {
    return ReadError::SetUpPosition;
  }
  if (moveStart < 0) return ReadError::MoveOneNotFound;
  entry.text.assign(text);
  entry.moveStart = static_cast<int16_t>(moveStart);
  entry.moveLength = static_cast<int16_t>(text.size() - moveStart - tokenLength - 1);
  entry.result = result;
  return ReadError::None;
}

void ReadAllGames(GameSource& source) {
  GameStore& store = Games();
  store.count = 0;
  store.filteredOut = 0;
  source.lineCount = 0;
  source.line.reserve(MaxLineLength + 1);
  source.gameText.reserve(MaxLineLength + 1);
  int setUpGames = 0;
  do {
    GameEntry& entry = store.entries[store.count];
    ReadError error = ReadNextGame(source, entry);
    if (error == ReadError::None) {
      if (PassesFilter(store.filter, std::string_view(entry.text).substr(0, entry.moveStart))) {
        ++store.count;
      } else {
        ++store.filteredOut;
      }
    } else if (error == ReadError::SetUpPosition) {
      ++setUpGames;
    } else {
      ReportDroppedGame(error, source, store.count);
    }
  } while (!AtEndOfInput(source) && store.count < MaxGames);
  if (setUpGames > 0) {
    EndLine();
    WriteText(" Games from a set-up position left out: ");
    WriteInt(setUpGames);
    EndLine();
  }
  if (store.count == MaxGames) {
    EndLine();
    WriteText("Games in file exceed ");
    WriteInt(MaxGames);
    WriteText(". Balance ignored.");
    EndLine();
    PressEnterToContinue();
  }
  ReleaseWorkBuffers(source);
}

bool StartsFromSetUpPosition(std::string_view header) {
  for (std::size_t at = 0; at < header.size();) {
    std::size_t end = std::min(header.find('\r', at), header.size());
    std::string_view line = header.substr(at, end - at);
    if (line.starts_with("[FEN ") || line.starts_with("[SetUp \"1\"]")) return true;
    at = end + 1;
  }
  return false;
}

bool LoadGames(const std::string& fileName, std::string& message) {
  std::string name = fileName.substr(0, kStoredNameMax);
  GameSource source;
  if (int result = OpenSource(source, name); result != 0) {
    message = "I/O Result : " + ZeroPad(static_cast<int16_t>(result), 3) + " Could not open " + name;
    CutTo(message, kMessageMax);
    return false;
  }
  if (AtEndOfInput(source)) {
    std::fclose(source.file);
    message = "File " + name + " does not hold any games";
    CutTo(message, kMessageMax);
    return false;
  }
  GameStore& store = Games();
  store.entries.assign(MaxGames, GameEntry{});
  ReadAllGames(source);
  std::fclose(source.file);
  if (store.count > 0) return true;
  message = "No games to get";
  if (store.filteredOut > 0) message += " (" + std::to_string(store.filteredOut) + " left out by the filters)";
  FreeGames();
  return false;
}

void FreeGames() {
  GameStore& store = Games();
  std::vector<GameEntry>().swap(store.entries);
  store.count = 0;
}
