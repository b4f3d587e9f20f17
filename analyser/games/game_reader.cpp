#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>

#include "games/annotation_removal.h"
#include "games/char_runs.h"
#include "games/cut_moves.h"
#include "games/game_store.h"
#include "games/section_lexer.h"
#include "support/file_services.h"
#include "support/memory_requests.h"
#include "support/report_sink.h"
#include "support/text_utils.h"
#include "support/table_limits.h"
#include "support/worker_threads.h"

namespace {

constexpr std::size_t kReadAhead = 1 << 16;
// Large mode reads the games as views of the mapped file, as they come:
// any length, comments and variations as such, a Ctrl-Z as a blank.
constexpr ReadRules kViewRules{.textLimit = kNoLimit,
                               .lineLimit = SIZE_MAX,
                               .keepText = false,
                               .tagsBeginGames = true,
                               .removeAnnotations = true,
                               .ctrlZIsBlank = true};
constexpr std::size_t kMessageMax = 255;
// A file is read in stretches, a few for each thread, taken in turn: the
// threads of a virtual machine do not all go at one speed, and the last
// stretch read holds up the run.
constexpr std::size_t kStretchesPerThread = 16;

// Threads enough for items taken in turn.
int ThreadsFor(std::size_t items) {
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(WorkerThreads()), items));
}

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

void ReportLocationLine(int64_t line, int gamesStored) {
  Reports().Text("\nError in game text at or about Line " + std::to_string(line) + ", Game " +
                std::to_string(gamesStored) + " or " + std::to_string(gamesStored + 1) + "\n");
}

// A notice the person reads before the run goes on.
void ReportNotice(const std::string& text) {
  Reports().Text("\n" + text + "\n\n");
  Reports().Pause(" Press Enter to continue... ");
}

// A game the default mode could not read, reported once the file is read:
// the lines read by then and the games stored before it.
struct DroppedGame {
  ReadError error = ReadError::None;
  int64_t line = 0;
  int32_t storedBefore = 0;
};

void ReportDroppedGame(const DroppedGame& dropped) {
  switch (dropped.error) {
    case ReadError::TextTooLong:
      ReportLocationLine(dropped.line, dropped.storedBefore);
      ReportNotice("Too much game text preceding terminator");
      break;
    case ReadError::TextAfterLastGame:
      ReportNotice("Non-blank text follows last game");
      break;
    case ReadError::MoveOneNotFound:
      ReportLocationLine(dropped.line, dropped.storedBefore);
      ReportNotice("Move 1 not found");
      break;
    case ReadError::None:
    case ReadError::EndOfFile:
    case ReadError::SetUpPosition:
    case ReadError::NoResult:
      break;
  }
}

// Large mode: a game that cannot be read is counted and kept among the
// first few, the run goes on.
void NoteDroppedGame(ReadError error, const GameSource& source, LeftOutGames& leftOut) {
  LeftOutGame game;
  game.game = leftOut.read;
  game.line = source.gameLine;
  switch (error) {
    case ReadError::MoveOneNotFound:
      game.cause = LeftOutCause::NoMoveOne;
      break;
    case ReadError::TextAfterLastGame:
      game.cause = LeftOutCause::TextAfterLastGame;
      break;
    default:
      game.cause = LeftOutCause::BrokenResult;
      break;
  }
  NoteLeftOut(leftOut, std::move(game));
}

// Maps the open file, closes it and reads it from memory; false, with the
// file left open and errno set, when it cannot be mapped (an empty file maps
// nothing).
bool MapGames(GameSource& source, GameStore& store) {
  const int fd = fcntl(fileno(source.file), F_DUPFD_CLOEXEC, 0);
  if (fd < 0 || !MapFile(fd, store.mapping)) return false;
  madvise(const_cast<char*>(store.mapping.bytes), store.mapping.size, MADV_SEQUENTIAL);
  std::fclose(source.file);
  source.file = nullptr;
  source.bytes = store.mapping.bytes;
  source.blockPos = 0;
  source.blockEnd = store.mapping.size;
  return true;
}

// Large mode reads nothing but the mapping: one that cannot be had ends the
// loading with the reason, and one refused for want of memory as every
// request for memory refused does.
bool RefuseUnmappedFile(GameSource& source, const std::string& name, std::string& message) {
  const int error = errno;
  struct stat info {};
  const bool sized = fstat(fileno(source.file), &info) == 0;
  std::fclose(source.file);
  source.file = nullptr;
  if (error == ENOMEM && sized) RefuseMemory(static_cast<std::size_t>(info.st_size));
  message = "Could not map " + name + ": " + std::strerror(error);
  CutTo(message, kMessageMax);
  return false;
}

// Line number of the byte at, counting CR, LF and CR LF as line ends.
int64_t LineOf(const char* bytes, std::size_t at) {
  int64_t line = 1;
  for (std::size_t k = 0; k < at; ++k) {
    if (bytes[k] == '\n' || (bytes[k] == '\r' && (k + 1 == at || bytes[k + 1] != '\n'))) ++line;
  }
  return line;
}

// A Ctrl-Z ends the input as an old end-of-file mark; the text a later file
// added after it (concatenated files) is not read, which the user is told.
void ReportTextAfterCtrlZ(const char* bytes, std::size_t size, std::size_t ctrlZAt) {
  if (ctrlZAt >= size) return;
  const std::string_view after(bytes + ctrlZAt + 1, size - ctrlZAt - 1);
  if (after.find_first_not_of(" \t\r\n\x1a") == std::string_view::npos) return;
  Reports().Text("\n Reading stopped at a Ctrl-Z on line " + std::to_string(LineOf(bytes, ctrlZAt)) +
                "; the text after it was not read (--large reads on)\n");
}

void ReleaseWorkBuffers(GameSource& source) {
  std::string().swap(source.line);
  std::string().swap(source.gameText);
}

}  // namespace

namespace {

// Where a tag line begins right after the result token that ends the line
// before it: files joined where one lacked its last line end
// ("... 1/2-1/2[Event "x"]"). npos when the line is none such.
std::size_t TagAfterResult(std::string_view line) {
  if (line.size() < 8 || line.back() != ']' || line.front() == '[') return std::string_view::npos;
  int tokenLength = 0;
  GameResult result;
  for (std::size_t at = line.find('[', 1); at != std::string_view::npos; at = line.find('[', at + 1)) {
    if (IsTagLine(line.substr(at)) && IsTerminatorLine(line.substr(0, at), tokenLength, result)) return at;
  }
  return std::string_view::npos;
}

// Cuts the line just read before such a tag, which is then read again as a
// line of its own under the same number. The cut is made only where the
// file holds the tag as the line shows it.
void SplitTagAfterResult(GameSource& source) {
  const std::size_t at = TagAfterResult(source.line);
  if (at == std::string_view::npos) return;
  const std::string_view tag = std::string_view(source.line).substr(at);
  std::size_t end = source.blockPos;
  while (end > source.lineStart && (source.bytes[end - 1] == '\n' || source.bytes[end - 1] == '\r')) --end;
  if (end - source.lineStart < tag.size()) return;
  const std::size_t tagStart = end - tag.size();
  if (std::string_view(source.bytes + tagStart, tag.size()) != tag) return;
  source.line.resize(at);
  source.blockPos = tagStart;
  --source.lineCount;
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
  bool movesSeen = false;
  // The line that began the moves, and how many lines the text held before it.
  std::size_t movesLine = 0;
  std::size_t linesBeforeMoves = 0;
  SectionLexer lexer;
  for (;;) {
    if (!ReadGameLine(source, source.line)) return ReadError::EndOfFile;
    const bool mainLine = InMainLine(lexer);
    if (source.rules.tagsBeginGames) SplitTagAfterResult(source);
    if (source.rules.tagsBeginGames && !source.line.empty()) {
      const bool tag = IsTagLine(source.line);
      // Even inside a comment that was never closed: it is the next game's.
      if (tag && movesSeen) {
        // The line is read again as the first of the next game.
        source.blockPos = source.lineStart;
        --source.lineCount;
        return ReadError::NoResult;
      }
      // Moves begin with a line that begins with a move number; a broken
      // tag line among the tags is no move.
      if (!movesSeen && !tag && mainLine && std::isdigit(static_cast<unsigned char>(source.line[0])) != 0) {
        movesSeen = true;
        movesLine = source.lineStart;
        linesBeforeMoves = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
      }
    }
    bool atEnd = AtEndOfInput(source);
    const bool skipped = source.rules.removeAnnotations && SkipsLine(lexer, source.line);
    // An escape line is no part of a game.
    if (skipped && source.line[0] == '%') source.line.clear();
    if (source.line.empty() && !atEnd) continue;  // empty lines belong to no game
    bool terminator = IsTerminatorLine(source.line, tokenLength, result);
    // A result ends the game only where it stands in the main line.
    if (source.rules.removeAnnotations && !skipped) terminator = ReadSectionLine(lexer, source.line) && terminator;
    if (text.size() + source.line.size() + (terminator ? 0 : 1) > static_cast<std::size_t>(source.rules.textLimit)) {
      return ReadError::TextTooLong;
    }
    if (text.empty()) {
      source.gameStart = source.lineStart;
      source.gameLine = source.lineCount;
    }
    text += source.line;
    if (terminator) break;
    text += '\r';
    if (atEnd) return text[0] == '\r' ? ReadError::EndOfFile : ReadError::TextAfterLastGame;
  }
  // "1. e4" and "1 . e4" both become "1.e4".
  DropRunsAround(text, ' ', '.');
  const auto firstMove = [&](std::string_view in) {
    return source.rules.removeAnnotations ? FindFirstMoveInMainLine(in) : FindFirstMove(in);
  };
  int moveStart = firstMove(text);
  // Its moves would be replayed from the usual starting position, where they
  // build a wrong tree or are not legal at all.
  if (StartsFromSetUpPosition(std::string_view(text).substr(0, moveStart < 0 ? text.size() : moveStart))) {
    return ReadError::SetUpPosition;
  }
  if (moveStart < 0) return ReadError::MoveOneNotFound;
  // Where the first move begins the line that began the moves (the text
  // keeps every line end, so the line is told by the line ends before the
  // move), a reading from that line reads the text from the move on, and
  // finds the same move section where it finds the move first.
  const bool movesBeginLine =
      movesSeen && (moveStart == 0 || text[moveStart - 1] == '\r') &&
      static_cast<std::size_t>(std::count(text.begin(), text.begin() + moveStart, '\r')) == linesBeforeMoves &&
      firstMove(std::string_view(text).substr(static_cast<std::size_t>(moveStart))) == 0;
  source.movesAt = movesBeginLine ? movesLine - source.gameStart : 0;
  entry.moveStart = moveStart;
  entry.moveLength = static_cast<int32_t>(text.size() - moveStart - tokenLength - 1);
  entry.result = result;
  return ReadError::None;
}

namespace {

// What reading one stretch of the file found; numbers and lines are the
// stretch's own until the stretches are joined.
struct GamesRead {
  GameEntries entries;
  int32_t count = 0;
  int32_t filteredOut = 0;
  int32_t setUpGames = 0;
  LeftOutGames leftOut;
  std::vector<DroppedGame> dropped;  // the default mode's, in file order
  int64_t lines = 0;
  // The last game read ended at a result in the main line: a stretch that
  // follows begins where the whole file's reading begins a game.
  bool endsAtGameEnd = true;
  std::size_t ctrlZAt = SIZE_MAX;  // where a Ctrl-Z ended the input
  // The texts of the games kept, one after the other, and where each ends:
  // the threads that read allocate nothing a game, and those that join
  // the stretches give each game its text.
  std::string texts;
  std::vector<std::size_t> textEnds;
  // Large mode: the moves of the games kept, their starts in part 0 until
  // the stretches are joined; plies 0 cuts none.
  CutMoves cut{0, {}, {}};
  // Without it each game is read into one entry and counted: a reading
  // that only tells where the stretch ends takes no memory a game.
  bool keepsGames = true;
};

// Gives the entries that read stored, now at games, their texts.
void GiveTexts(GameEntry* games, const GamesRead& read) {
  std::size_t begin = 0;
  for (std::size_t end : read.textEnds) {
    (games++)->text.assign(read.texts, begin, end - begin);
    begin = end;
  }
}

// Lines are counted on from the source's count: the lines before the bytes
// it reads, which a stretch of a file takes as the file's.
void ReadGames(GameSource& source, const GameFilter& filter, const TableLimits& limits, GamesRead& read) {
  source.line.reserve(MaxLineLength + 1);
  source.gameText.reserve(MaxLineLength + 1);
  std::size_t shownUpTo = source.blockPos;
  std::optional<MoveCutting> cutting;
  if (read.cut.plies > 0) cutting.emplace();
  do {
    const std::size_t slot = read.keepsGames ? static_cast<std::size_t>(read.count) : 0;
    if (slot == read.entries.size()) read.entries.resize(slot + 1);
    GameEntry& entry = read.entries[slot];
    ReadError error = ReadNextGame(source, entry);
    if (error != ReadError::EndOfFile) ++read.leftOut.read;
    if (error == ReadError::None) {
      const std::string_view tags = std::string_view(source.gameText).substr(0, entry.moveStart);
      if (PassesFilter(filter, tags)) {
        entry.facts = FactsOf(tags);
        entry.viewStart = source.gameStart;
        entry.viewLength = source.blockPos - source.gameStart;
        entry.movesAt = static_cast<uint32_t>(source.movesAt);
        entry.line = source.gameLine;
        entry.fileNumber = read.leftOut.read;
        ++read.count;
        if (cutting) {
          std::string& moves = read.cut.parts[0];
          read.cut.starts.push_back(CutMovesAt(0, moves.size()));
          AppendCutMoves(source.gameText, entry, source.movesAt, read.cut.plies, *cutting, moves);
        }
        if (source.rules.keepText) {
          read.texts += source.gameText;
          read.textEnds.push_back(read.texts.size());
        }
      } else {
        ++read.filteredOut;
      }
    } else if (error == ReadError::SetUpPosition) {
      ++read.setUpGames;
    } else if (limits.leaveOutBadGames) {
      if (error != ReadError::EndOfFile) NoteDroppedGame(error, source, read.leftOut);
    } else if (error != ReadError::EndOfFile) {
      read.dropped.push_back({error, source.lineCount, read.count});
    }
    read.endsAtGameEnd = error == ReadError::None || error == ReadError::SetUpPosition ||
                         error == ReadError::MoveOneNotFound || error == ReadError::EndOfFile;
    Reports().Advance(source.blockPos - shownUpTo, 1);
    shownUpTo = source.blockPos;
  } while (!AtEndOfInput(source) && read.count < limits.games);
  read.lines = source.lineCount;
  read.ctrlZAt = source.ctrlZAt;
}

// Where the mapped file may be cut so that each stretch holds whole games:
// after the first line at or past at that ends with a result. Without
// comments read as such, a line that ends a game ends it whatever came
// before, so the stretches read as the whole file does; with them, the line
// may stand inside a comment, which the stretch before the cut finds out
// (GamesRead::endsAtGameEnd). size when there is none.
std::size_t CutAfterGame(const char* bytes, std::size_t size, std::size_t at, const ReadRules& rules) {
  const char* lineEnd = static_cast<const char*>(std::memchr(bytes + at, '\n', size - at));
  if (lineEnd == nullptr) return size;
  GameSource source;
  source.rules = rules;
  source.bytes = bytes;
  source.blockPos = static_cast<std::size_t>(lineEnd - bytes) + 1;
  source.blockEnd = size;
  int tokenLength = 0;
  GameResult result = GameResult::Unknown;
  while (ReadGameLine(source, source.line)) {
    if (IsTerminatorLine(source.line, tokenLength, result)) return source.blockPos;
  }
  return size;
}

// Where [begin, end) may be cut into up to parts stretches of about equal
// bytes, each holding whole games: begin, the cuts, end.
std::vector<std::size_t> ProposedCuts(const char* bytes, std::size_t begin, std::size_t end, std::size_t parts,
                                      const ReadRules& rules) {
  std::vector<std::size_t> cuts{begin};
  for (std::size_t k = 1; k < parts; ++k) {
    const std::size_t cut = CutAfterGame(bytes, end, begin + k * ((end - begin) / parts), rules);
    if (cut > cuts.back() && cut < end) cuts.push_back(cut);
  }
  cuts.push_back(end);
  return cuts;
}

// Joins the stretches in file order: the numbers and lines of each follow
// those of the stretches before it. The games move on every core, each
// stretch's into their place.
GamesRead Join(std::vector<GamesRead>& parts) {
  GamesRead all;
  std::vector<std::size_t> firstEntry(parts.size());
  std::vector<int64_t> linesBefore(parts.size());
  std::vector<int64_t> readBefore(parts.size());
  for (std::size_t k = 0; k < parts.size(); ++k) {
    GamesRead& part = parts[k];
    firstEntry[k] = static_cast<std::size_t>(all.count);
    linesBefore[k] = all.lines;
    readBefore[k] = all.leftOut.read;
    all.count += part.count;
    all.filteredOut += part.filteredOut;
    all.setUpGames += part.setUpGames;
    // NoteLeftOut counts each game it is given: the counts are the parts'.
    const auto counts = all.leftOut.counts;
    for (LeftOutGame game : part.leftOut.first) {
      game.game += all.leftOut.read;
      game.line += all.lines;
      NoteLeftOut(all.leftOut, std::move(game));
    }
    for (int c = 0; c < kLeftOutCauses; ++c) all.leftOut.counts[c] = counts[c] + part.leftOut.counts[c];
    all.leftOut.read += part.leftOut.read;
    for (DroppedGame dropped : part.dropped) {
      dropped.line += all.lines;
      dropped.storedBefore += all.count - part.count;
      all.dropped.push_back(dropped);
    }
    all.lines += part.lines;
  }
  all.entries.resize(static_cast<std::size_t>(all.count));
  all.cut.plies = parts.front().cut.plies;
  if (all.cut.plies > 0) {
    all.cut.parts.resize(parts.size());
    all.cut.starts.resize(static_cast<std::size_t>(all.count));
  }
  OnItemsInTurn(ThreadsFor(parts.size()), parts.size(), [&](int, std::size_t k) {
    GameEntry* to = all.entries.data() + firstEntry[k];
    for (GameEntry& entry : parts[k].entries) {
      entry.line += linesBefore[k];
      entry.fileNumber += readBefore[k];
      *to++ = std::move(entry);
    }
    // A stretch's moves stay where it cut them, their part its own.
    if (all.cut.plies > 0) {
      uint64_t* start = all.cut.starts.data() + firstEntry[k];
      for (uint64_t at : parts[k].cut.starts) *start++ = CutMovesAt(k, at);
      all.cut.parts[k] = std::move(parts[k].cut.parts[0]);
    }
    GameEntries().swap(parts[k].entries);
    GiveTexts(all.entries.data() + firstEntry[k], parts[k]);
    std::string().swap(parts[k].texts);
  });
  return all;
}

// Whether the file's bytes hold a Ctrl-Z, looked for in parts on every core.
bool HoldsCtrlZ(const char* bytes, std::size_t size, std::size_t parts) {
  std::vector<char> found(parts, 0);
  OnParts(static_cast<int>(parts), [&](int k) {
    const std::size_t from = size * k / parts;
    found[k] = std::memchr(bytes + from, kCtrlZ, size * (k + 1) / parts - from) != nullptr;
  });
  return std::find(found.begin(), found.end(), 1) != found.end();
}

// Reads each stretch between two cuts on a thread of its own; the first
// counts its lines on from the source's.
std::vector<GamesRead> ReadEachStretch(const GameSource& source, const std::vector<std::size_t>& cuts,
                                       const GameFilter& filter, const TableLimits& limits, int16_t cutPlies,
                                       bool keepGames = true) {
  std::vector<GamesRead> read(cuts.size() - 1);
  OnItemsInTurn(ThreadsFor(read.size()), read.size(), [&](int, std::size_t k) {
    read[k].keepsGames = keepGames;
    read[k].cut.plies = cutPlies;
    // A game's moves are cut shorter than its text: the stretch's room
    // holds them all, and costs only the pages they are written to; a
    // file read in one stretch grows its room as it goes.
    constexpr std::size_t kMostCutRoom = std::size_t{64} << 20;
    if (cutPlies > 0) read[k].cut.parts.emplace_back().reserve(std::min(cuts[k + 1] - cuts[k] + 1, kMostCutRoom));
    GameSource part;
    part.bytes = source.bytes;
    part.blockPos = cuts[k];
    part.blockEnd = cuts[k + 1];
    part.rules = source.rules;
    part.lineCount = k == 0 ? source.lineCount : 0;
    // A game's text is never longer than its lines in the file.
    if (part.rules.keepText) read[k].texts.reserve(part.blockEnd - part.blockPos);
    ReadGames(part, filter, limits, read[k]);
    read[k].entries.resize(keepGames ? static_cast<std::size_t>(read[k].count) : 0);
  });
  return read;
}

// A stretch whose last game runs on past its cut (a result inside a comment
// stood before the cut) leaves the next stretch read from inside a game.
bool EndsInsideAGame(const GamesRead& read) { return !read.endsAtGameEnd; }

GamesRead ReadStretches(const GameSource& source, const std::vector<std::size_t>& cuts, const GameFilter& filter,
                        const TableLimits& limits, int16_t cutPlies) {
  std::vector<GamesRead> read = ReadEachStretch(source, cuts, filter, limits, cutPlies);
  if (read.size() > 1) {
    // Then the reading does not count.
    const bool cutsAtGameEnds = std::none_of(read.begin(), read.end() - 1, EndsInsideAGame);
    GamesRead all = Join(read);
    all.endsAtGameEnd = cutsAtGameEnds;
    return all;
  }
  GiveTexts(read[0].entries.data(), read[0]);
  return std::move(read[0]);
}

// Stretches of the mapped file, from the source's position to its end, are
// read on threads of their own. A file with a Ctrl-Z that ends the input
// wherever it stands is read in one.
GamesRead ReadMappedGames(GameSource& source, const GameFilter& filter, const TableLimits& limits,
                          int16_t cutPlies) {
  const std::size_t begin = source.blockPos;
  const std::size_t end = source.blockEnd;
  const auto threads = static_cast<std::size_t>(WorkerThreads());
  std::size_t stretches =
      std::min(threads * kStretchesPerThread, std::max<std::size_t>(1, (end - begin) / limits.stretchBytes));
  if (stretches > 1 && !source.rules.ctrlZIsBlank && HoldsCtrlZ(source.bytes + begin, end - begin, threads)) {
    stretches = 1;
  }
  const std::vector<std::size_t> cuts = ProposedCuts(source.bytes, begin, end, stretches, source.rules);
  GamesRead read = ReadStretches(source, cuts, filter, limits, cutPlies);
  // Reading stops at the games the table holds: what the stretches read
  // past them the file was not read for. It is read again in one, as a
  // file whose cuts fell inside a game is.
  if (cuts.size() > 2 && (read.count >= limits.games || !read.endsAtGameEnd)) {
    read = ReadStretches(source, {begin, end}, filter, limits, cutPlies);
  }
  return read;
}

// Cuts of the mapped file that large mode reads as it reads the whole, with
// the number of the line each begins: each stretch but the last, read to
// its end, must end at a game's end, else the cut after it is dropped and
// the stretches read again.
std::vector<CutPoint> VerifiedCuts(const MappedFile& file, std::size_t parts) {
  GameSource source;
  source.bytes = file.bytes;
  source.rules = kViewRules;
  std::vector<std::size_t> cuts = ProposedCuts(file.bytes, 0, file.size, parts, kViewRules);
  for (;;) {
    const std::vector<GamesRead> read = ReadEachStretch(source, cuts, GameFilter{}, kLargeLimits, 0, false);
    std::vector<std::size_t> kept{cuts.front()};
    for (std::size_t k = 1; k + 1 < cuts.size(); ++k) {
      // A stretch begun inside a game tells nothing of where it ends: the
      // cut after it waits for the next reading.
      const bool begunAtAGame = kept.back() == cuts[k - 1];
      if (!begunAtAGame || !EndsInsideAGame(read[k - 1])) kept.push_back(cuts[k]);
    }
    kept.push_back(cuts.back());
    if (kept.size() < cuts.size()) {
      cuts = std::move(kept);
      continue;
    }
    std::vector<CutPoint> points;
    int64_t line = 1;
    for (std::size_t k = 1; k + 1 < cuts.size(); ++k) points.push_back({cuts[k], line += read[k - 1].lines});
    return points;
  }
}

}  // namespace

bool ReadAllGames(GameSource& source, std::string& message) {
  GameStore& store = Games();
  const TableLimits& limits = Limits();
  Reports().StartPhase("Loading", source.blockEnd - source.blockPos, ProgressUnit::Bytes);
  GamesRead read;
  if (store.mapping.bytes != nullptr) {
    // Large mode keeps no game's text: its replay takes the moves cut now.
    read = ReadMappedGames(source, store.filter, limits, limits.leaveOutBadGames ? store.moves.plies : 0);
  } else {
    ReadGames(source, store.filter, limits, read);
    GiveTexts(read.entries.data(), read);
  }
  Reports().FinishPhase();
  if (std::string change = GamesFileChange(); !change.empty()) {
    message = change;
    return false;
  }
  for (const DroppedGame& dropped : read.dropped) ReportDroppedGame(dropped);
  store.entries = std::move(read.entries);
  // The default mode keeps a slot for every game it can hold.
  if (limits.games != kNoLimit) store.entries.resize(static_cast<std::size_t>(limits.games));
  store.count = read.count;
  store.filteredOut = read.filteredOut;
  store.leftOut = std::move(read.leftOut);
  store.moves.parts = std::move(read.cut.parts);
  store.moves.starts = std::move(read.cut.starts);
  if (read.setUpGames > 0) {
    Reports().Text("\n Games from a set-up position left out: " + std::to_string(read.setUpGames) + "\n");
  }
  if (store.mapping.bytes != nullptr) ReportTextAfterCtrlZ(store.mapping.bytes, store.mapping.size, read.ctrlZAt);
  if (store.count == limits.games) {
    ReportNotice("Games in file exceed " + std::to_string(limits.games) + ". Balance ignored.");
  }
  ReleaseWorkBuffers(source);
  return true;
}

bool IsTagLine(std::string_view line) {
  // Tag names are ASCII: the test is made for every line a game holds.
  const char first = static_cast<char>(line.size() >= 4 ? line[1] | 0x20 : 0);
  return line.size() >= 4 && line.front() == '[' && line.back() == ']' && first >= 'a' && first <= 'z';
}

namespace {

// Whether text begins with lowerPrefix, its ASCII letters in either case.
bool StartsWithAnyCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t k = 0; k < lowerPrefix.size(); ++k) {
    const char c = text[k] >= 'A' && text[k] <= 'Z' ? static_cast<char>(text[k] | 0x20) : text[k];
    if (c != lowerPrefix[k]) return false;
  }
  return true;
}

}  // namespace

bool StartsFromSetUpPosition(std::string_view header) {
  for (std::size_t at = 0; at < header.size();) {
    std::size_t end = std::min(header.find('\r', at), header.size());
    std::string_view line = header.substr(at, end - at);
    if (StartsWithAnyCase(line, "[fen ") || StartsWithAnyCase(line, "[setup \"1\"]")) return true;
    at = end + 1;
  }
  return false;
}

namespace {

// How the store's mapped file changed while it was read; empty when it did not.
std::string ChangeWhileRead(const GameStore& store) {
  if (store.mapping.bytes == nullptr) return "";
  const std::string change = FileChange(store.mapping);
  if (change.empty()) return "";
  std::string message = "The games file changed while it was read: " + store.fileName + " " + change;
  CutTo(message, kMessageMax);
  return message;
}

std::string OpenFailure(int result, const std::string& name) {
  std::string message = "I/O Result : " + ZeroPad(static_cast<int16_t>(result), 3) + " Could not open " + name;
  CutTo(message, kMessageMax);
  return message;
}

// Large mode may read a stretch of the mapped file alone, its lines counted
// as the whole file's; false with the reason when the file holds no such
// bytes.
bool TakeByteRange(GameSource& source, const GameStore& store, std::string& message) {
  if (store.rangeStart == 0 && store.rangeEnd == SIZE_MAX) return true;
  if (store.rangeStart >= store.rangeEnd || store.rangeEnd > store.mapping.size) {
    message = "Bytes " + std::to_string(store.rangeStart) + "-" + std::to_string(store.rangeEnd) + " are not in " +
              store.fileName + " (" + std::to_string(store.mapping.size) + " bytes)";
    CutTo(message, kMessageMax);
    return false;
  }
  source.blockPos = store.rangeStart;
  source.blockEnd = store.rangeEnd;
  // Counting the lines reads every byte before the stretch.
  source.lineCount = (store.rangeLine > 0 ? store.rangeLine : LineOf(source.bytes, store.rangeStart)) - 1;
  return true;
}

}  // namespace

bool LoadGames(const std::string& fileName, std::string& message) {
  std::string name = fileName.substr(0, kStoredNameMax);
  GameSource source;
  if (int result = OpenSource(source, name); result != 0) {
    message = OpenFailure(result, name);
    return false;
  }
  if (AtEndOfInput(source)) {
    if (source.file != nullptr) std::fclose(source.file);
    message = "File " + name + " does not hold any games";
    CutTo(message, kMessageMax);
    return false;
  }
  GameStore& store = Games();
  store.entries.clear();
  ReleaseCutMoves();
  UnmapFile(store.mapping);
  store.fileName = name;
  const bool mapped = MapGames(source, store);
  source.rules.removeAnnotations = store.removeAnnotations;
  if (Limits().leaveOutBadGames) {
    // Games are kept as views of the mapped file.
    if (!mapped) return RefuseUnmappedFile(source, name, message);
    source.rules = kViewRules;
    if (!TakeByteRange(source, store, message)) {
      FreeGames();
      return false;
    }
  }
  const bool readAsItIs = ReadAllGames(source, message);
  if (source.file != nullptr) std::fclose(source.file);
  // The default mode keeps each game's text: the mapping has served. Large
  // mode replays the moves it cut and reads a game again only when asked
  // for: until then its pages are the file's, not the run's.
  if (!Limits().leaveOutBadGames) UnmapFile(store.mapping);
  ReleaseMappedPages(store.mapping, 0, store.mapping.size);
  if (readAsItIs && store.count > 0) return true;
  if (readAsItIs) {
    message = "No games to get";
    if (store.filteredOut > 0) message += " (" + std::to_string(store.filteredOut) + " left out by the filters)";
  } else {
    store.leftOut = LeftOutGames{};  // games of the bytes of a changed file
  }
  FreeGames();
  return false;
}

bool FindCutPoints(const std::string& fileName, std::size_t parts, std::vector<CutPoint>& cuts,
                   std::string& message) {
  const std::string name = fileName.substr(0, kStoredNameMax);
  cuts.clear();
  GameSource source;
  if (int result = OpenSource(source, name); result != 0) {
    message = OpenFailure(result, name);
    return false;
  }
  GameStore store;
  if (AtEndOfInput(source)) {
    std::fclose(source.file);
    return true;  // nothing to cut
  }
  if (!MapGames(source, store)) return RefuseUnmappedFile(source, name, message);
  store.fileName = name;
  cuts = VerifiedCuts(store.mapping, parts);
  const std::string change = ChangeWhileRead(store);
  UnmapFile(store.mapping);
  if (change.empty()) return true;
  message = change;
  return false;
}

void FreeGames() {
  GameStore& store = Games();
  GameEntries().swap(store.entries);
  store.count = 0;
  ReleaseCutMoves();
  UnmapFile(store.mapping);
  store.sources.clear();
  store.sourceProblem.clear();
}

void ReleaseCutMoves() {
  CutMoves& moves = Games().moves;
  std::vector<std::string>().swap(moves.parts);
  std::vector<uint64_t>().swap(moves.starts);
}

std::string GamesFileChange() {
  const GameStore& store = Games();
  if (!store.sourceProblem.empty()) return store.sourceProblem;
  return ChangeWhileRead(store);
}

bool ReadGameView(const GameEntry& view, GameSource& source, GameEntry& into, LeftOutCause& cause) {
  source.file = nullptr;
  source.bytes = Games().mapping.bytes + view.viewStart;
  source.blockPos = 0;
  source.blockEnd = view.viewLength;
  source.inputEnded = false;
  source.lineCount = view.line - 1;
  source.rules = kViewRules;
  if (ReadNextGame(source, into) != ReadError::None) {
    cause = LeftOutCause::BrokenResult;
    return false;
  }
  into.text.assign(source.gameText);
  into.viewStart = view.viewStart;
  into.viewLength = view.viewLength;
  into.line = view.line;
  into.fileNumber = view.fileNumber;
  into.facts = view.facts;
  // The text is in into by now: the game buffer serves the cleaning.
  return CleanReadGame(into, source.gameText, cause);
}

const GameEntry& GameWithText(int g) {
  GameEntry& game = GameAt(g);
  if (!Games().sources.empty() && !MapSourceOf(game)) return game;
  if (Games().mapping.bytes == nullptr) return game;
  static GameSource source;
  static GameEntry withText;
  LeftOutCause cause;
  // The game was read and replayed from the same bytes: it reads again.
  ReadGameView(game, source, withText, cause);
  return withText;
}

void NoteLeftOut(LeftOutGames& games, LeftOutGame game) {
  ++games.counts[static_cast<int>(game.cause)];
  auto at = std::upper_bound(games.first.begin(), games.first.end(), game.game,
                             [](int32_t number, const LeftOutGame& g) { return number < g.game; });
  if (static_cast<std::size_t>(at - games.first.begin()) >= kLeftOutShown) return;
  games.first.insert(at, std::move(game));
  if (games.first.size() > kLeftOutShown) games.first.pop_back();
}

const char* LeftOutCauseText(LeftOutCause cause) {
  switch (cause) {
    case LeftOutCause::NoMoveOne: return "move 1 not found";
    case LeftOutCause::TextAfterLastGame: return "text after the last game";
    case LeftOutCause::BrokenResult: return "no result at its end";
    case LeftOutCause::BadMove: return "bad move";
  }
  return "";
}
