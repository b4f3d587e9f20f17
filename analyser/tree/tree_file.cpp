/*
 * Saves the tables of a finished run as one page-aligned, checksummed file, and makes such a file
 * the tables of the running program. Writing turns each table into a region, sums the regions and
 * puts a header page before them. Reading checks header, checksums and cross-references in that
 * order, and only then points the global tables into the file's bytes, so a refused file changes
 * none of them. Those tables are views: the bytes must stay mapped while they are used. A mapped
 * tree can also be looked at as spans, and its games appended to a store.
 */
#include "tree/tree_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "games/game_store.h"
#include "support/block_checksum.h"
#include "support/file_services.h"
#include "support/mapped_file.h"
#include "support/table_limits.h"
#include "tree/cycle_detection.h"
#include "tree/game_arrivals.h"
#include "tree/parallel_ranges.h"
#include "tree/position_table.h"
#include "tree/rating_table.h"
#include "tree/transition_table.h"
#include "tree/tree_counts.h"

namespace {

constexpr char kMagic[8] = {'Q', 'u', 'a', 'r', 'n', 'e', 'l', 'T'};
// 2: a rating is its value alone.
constexpr uint32_t kVersion = 2;
// Sections start at multiples of this and the header has the first page to itself, so a section's
// start is aligned for its entries when the file is mapped.
constexpr std::size_t kPage = 4096;

// The value of each name is its index in kEntrySizes, in the header and among the regions.
// Swapping two sections of equal entry size, such as kByFromOrder and kOrderStart, would pass the
// entry size check, so such a change needs a new kVersion.
enum Section : uint32_t {
  kFacts,
  kRecords,
  kIndex,
  kTransitions,
  kTexts,
  kByFromOrder,
  kOrderStart,
  kRatings,
  kPaths,
  kLogged,
  kGameStarts,
  kGames,
  kSources,
  kStrings,
  kCycleList,
  kDeletedMoves,
  kLeftOut,
  kSections
};

// The figures and settings of the run, and where its texts lie in the
// strings section.
struct SavedFacts {
  int32_t plies;
  int32_t minimumGames;
  int32_t games;
  int32_t filteredOut;
  int32_t uniquePositions;
  int32_t transitions;
  int32_t uniqueTextMoves;
  int32_t endMarker;
  int32_t cycleCount;
  int32_t restarts;
  int32_t unknownResultsSeen;
  int32_t colour;
  int32_t hasSince;
  int32_t hasUntil;
  TagDate since;
  TagDate until;
  int32_t minimumElo;
  int32_t unused;
  int64_t leftOutRead;
  int64_t leftOutCounts[kLeftOutCauses];
  uint64_t playerAt;
  uint64_t playerLength;
};

// One game in fixed-width fields, with result and facts flattened from GameEntry. The view is a
// stretch of the games file named by source, not of the tree file, and fileNumber counts within
// this tree alone until AppendGames shifts it.
struct SavedGame {
  uint64_t viewStart;
  uint64_t viewLength;
  int64_t line;
  int64_t fileNumber;
  int32_t moveStart;
  int32_t moveLength;
  uint32_t source;
  int16_t result;
  uint16_t whiteElo;
  uint16_t blackElo;
  int16_t year;
};

// Name, size and time of writing identify a games file; SourceNumber compares all of them to keep
// equal ones once.
struct SavedSource {
  uint64_t size;
  int64_t seconds;
  int64_t nanoseconds;
  uint64_t nameAt;
  uint64_t nameLength;
};

// The cause is unsigned, so a single comparison with kLeftOutCauses bounds it on reading.
struct SavedLeftOut {
  int64_t game;
  int64_t line;
  uint64_t detailAt;
  uint64_t detailLength;
  uint64_t cause;
};

// The size of an entry of each section, in the order of Section.
constexpr std::array<uint64_t, kSections> kEntrySizes = {
    sizeof(SavedFacts), sizeof(PositionRecord), sizeof(PositionIndexEntry), sizeof(Transition), sizeof(MoveText),
    sizeof(int32_t),    sizeof(int32_t),        sizeof(Rating),             sizeof(PathTally),  sizeof(int32_t),
    sizeof(int64_t),    sizeof(SavedGame),      sizeof(SavedSource),        sizeof(char),       sizeof(int32_t),
    sizeof(Transition), sizeof(SavedLeftOut)};

// The offset counts from the start of the file. Bytes and checksum cover the entries only, not the
// zeros that fill the section's last page.
struct SectionEntry {
  uint64_t offset;
  uint64_t bytes;
  uint64_t checksum;
};

// Magic and version come first, where a header of any version has them.
struct Header {
  char magic[8];
  uint32_t version;
  uint32_t sections;
  // Includes the padding of the last section, so it is a multiple of kPage. A longer file is
  // accepted and a shorter one is Truncated.
  uint64_t fileBytes;
  uint64_t entrySizes[kSections];
  SectionEntry entries[kSections];
  uint64_t headerChecksum;  // of the header with this word 0
};
// With 17 sections the header takes 576 bytes, and each further section adds 32: 8 for its entry
// size and 24 for its SectionEntry.
static_assert(sizeof(Header) <= kPage);

// The header comes by value, so clearing the word leaves the caller's header as it was, and writer
// and reader sum the same bytes.
uint64_t HeaderChecksum(Header header) {
  header.headerChecksum = 0;
  return ChecksumOf(&header, sizeof header);
}

// The tree file opened last.
MappedTree& Opened() {
  static MappedTree tree;
  return tree;
}

// ---- Writing ----

// The strings of the run: names and details, one after the other.
struct Strings {
  std::string bytes;
  // Returns where the text starts and gives its length through the reference; no terminator is
  // stored. With "abc" already held, adding "de" returns 3 and sets length to 2.
  uint64_t Add(const std::string& text, uint64_t& length) {
    length = text.size();
    const uint64_t at = bytes.size();
    bytes += text;
    return at;
  }
};

SavedFacts FactsOfRun(const TreeSettings& settings, Strings& strings) {
  const GameStore& games = Games();
  const TreeCounts& counts = Counts();
  const CycleState& cycles = Cycles();
  // Value-initialised, so that the field not set below is written as 0.
  SavedFacts f{};
  f.plies = settings.plies;
  f.minimumGames = settings.minimumGames;
  f.games = games.count;
  f.filteredOut = games.filteredOut;
  f.uniquePositions = counts.uniquePositions;
  f.transitions = counts.transitions;
  f.uniqueTextMoves = counts.uniqueTextMoves;
  f.endMarker = Positions().endMarker;
  // WriteTreeFile saves this many entries of the list, so the figure must not exceed its size: a
  // count of 12 over a list of 10 is saved as 10. TablesAgree wants it equal to the section's
  // count.
  f.cycleCount = std::min<int32_t>(cycles.count, static_cast<int32_t>(cycles.list.size()));
  f.restarts = cycles.restarts;
  f.unknownResultsSeen = counts.unknownResultsSeen;
  f.colour = static_cast<int32_t>(games.filter.colour);
  f.hasSince = games.filter.hasSince;
  f.hasUntil = games.filter.hasUntil;
  f.since = games.filter.since;
  f.until = games.filter.until;
  f.minimumElo = games.filter.minimumElo;
  f.leftOutRead = games.leftOut.read;
  for (int c = 0; c < kLeftOutCauses; ++c) f.leftOutCounts[c] = games.leftOut.counts[c];
  f.playerAt = strings.Add(games.filter.player, f.playerLength);
  return f;
}

std::vector<SavedGame> SavedGames() {
  const GameStore& store = Games();
  std::vector<SavedGame> saved(static_cast<std::size_t>(store.count));
  // The vector has its full size before the ranges start, and each range writes only its own
  // elements, so no lock is needed and the games keep their order.
  ForEachRange(0, store.count, [&](int64_t first, int64_t last) {
    for (int64_t g = first; g < last; ++g) {
      const GameEntry& e = store.entries[g];
      saved[g] = SavedGame{e.viewStart,
                           e.viewLength,
                           e.line,
                           e.fileNumber,
                           e.moveStart,
                           e.moveLength,
                           e.source,
                           static_cast<int16_t>(e.result),
                           e.facts.whiteElo,
                           e.facts.blackElo,
                           e.facts.year};
    }
  });
  return saved;
}

std::vector<SavedSource> SavedSources(Strings& strings) {
  std::vector<GamesFileIdentity> sources = Games().sources;
  // With no sources listed, the loaded games file stands as the only one, since TablesAgree
  // refuses a tree without a source. Its name is made absolute so that it still leads to the file
  // from another directory.
  if (sources.empty()) {
    sources.push_back(LoadedGamesFile());
    sources.back().name = AbsoluteName(sources.back().name);
  }
  std::vector<SavedSource> saved;
  for (const GamesFileIdentity& s : sources) {
    SavedSource& out = saved.emplace_back();
    out.size = s.size;
    out.seconds = s.modified.tv_sec;
    out.nanoseconds = s.modified.tv_nsec;
    out.nameAt = strings.Add(s.name, out.nameLength);
  }
  return saved;
}

// Only the games kept in first are saved one by one; the totals for each cause are in SavedFacts.
std::vector<SavedLeftOut> SavedLeftOuts(Strings& strings) {
  std::vector<SavedLeftOut> saved;
  for (const LeftOutGame& game : Games().leftOut.first) {
    SavedLeftOut& out = saved.emplace_back();
    out.game = game.game;
    out.line = game.line;
    out.cause = static_cast<uint64_t>(game.cause);
    out.detailAt = strings.Add(game.detail, out.detailLength);
  }
  return saved;
}

// Borrows the entries without copying them, so they must stay in place until the last section is
// written.
template <class T>
ChecksumRegion RegionOf(const T* entries, std::size_t n) {
  return ChecksumRegion{entries, n * sizeof(T)};
}

}  // namespace

// Returns false with the system's reason at the first write that fails. The stream is neither
// flushed nor closed here, so an error that shows only then is for the caller to notice.
bool WriteTreeFile(std::FILE* out, const TreeSettings& settings, std::string& reason) {
  const TreeCounts& counts = Counts();
  const auto positions = static_cast<std::size_t>(counts.uniquePositions);
  const auto transitions = static_cast<std::size_t>(counts.transitions);
  const auto texts = static_cast<std::size_t>(counts.uniqueTextMoves);
  const GameArrivals& arrivals = Arrivals();
  const CycleState& cycles = Cycles();
  Strings strings;
  const SavedFacts facts = FactsOfRun(settings, strings);
  const std::vector<SavedGame> games = SavedGames();
  const std::vector<SavedSource> sources = SavedSources(strings);
  const std::vector<SavedLeftOut> leftOut = SavedLeftOuts(strings);

  std::array<ChecksumRegion, kSections> regions;
  regions[kFacts] = RegionOf(&facts, 1);
  regions[kRecords] = RegionOf(Positions().records.data(), positions);
  regions[kIndex] = RegionOf(Positions().index.data(), positions + 1);
  // Transitions and texts are numbered from 1 and entry 0 is saved with them: 5 transitions make 6
  // entries. TablesAgree expects these same counts.
  regions[kTransitions] = RegionOf(Transitions().records.data(), transitions + 1);
  regions[kTexts] = RegionOf(Transitions().texts.data(), texts + 1);
  regions[kByFromOrder] = RegionOf(Transitions().byFromOrder.data(), Transitions().byFromOrder.size());
  regions[kOrderStart] = RegionOf(Transitions().orderStart.data(), Transitions().orderStart.size());
  regions[kRatings] = RegionOf(Ratings().entries.data(), positions + 1);
  regions[kPaths] = RegionOf(Ratings().paths.data(), positions + 1);
  regions[kLogged] = RegionOf(arrivals.logged.data(), arrivals.logged.size());
  regions[kGameStarts] = RegionOf(arrivals.gameStarts.data(), arrivals.gameStarts.size());
  regions[kGames] = RegionOf(games.data(), games.size());
  regions[kSources] = RegionOf(sources.data(), sources.size());
  // Taken only now that facts, sources and left-out games have added their texts: a string that
  // grows may move its bytes and leave an earlier pointer dangling.
  regions[kStrings] = RegionOf(strings.bytes.data(), strings.bytes.size());
  regions[kCycleList] = RegionOf(cycles.list.data(), static_cast<std::size_t>(facts.cycleCount));
  regions[kDeletedMoves] = RegionOf(cycles.deleted.data(), cycles.deleted.size());
  regions[kLeftOut] = RegionOf(leftOut.data(), leftOut.size());
  std::array<uint64_t, kSections> sums{};
  ChecksumRegions(regions, sums);

  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.version = kVersion;
  header.sections = kSections;
  uint64_t at = kPage;
  for (uint32_t s = 0; s < kSections; ++s) {
    header.entrySizes[s] = kEntrySizes[s];
    header.entries[s] = SectionEntry{at, regions[s].size, sums[s]};
    // Rounds up to the next page: a section of 5000 bytes at 4096 ends at 9096, so the next one
    // starts at 12288. An empty section takes no room and shares its offset with the one after it.
    at = (at + regions[s].size + kPage - 1) / kPage * kPage;
  }
  header.fileBytes = at;
  // Comes last, because the sum covers every other field of the header, the section checksums
  // included.
  header.headerChecksum = HeaderChecksum(header);

  static const char zeros[kPage] = {};
  bool written = std::fwrite(&header, sizeof header, 1, out) == 1 &&
                 std::fwrite(zeros, kPage - sizeof header, 1, out) == 1;
  for (uint32_t s = 0; s < kSections && written; ++s) {
    const std::size_t size = regions[s].size;
    // Zeros up to the next page, matching the offsets worked out above: 5000 bytes need 3192 more,
    // while 8192 need none, which the outer remainder turns from 4096 into 0.
    const std::size_t padding = (kPage - size % kPage) % kPage;
    // fwrite returns 0 for a size of 0, which would look like a failure, so an empty section or
    // padding skips the call.
    written = (size == 0 || std::fwrite(regions[s].bytes, size, 1, out) == 1) &&
              (padding == 0 || std::fwrite(zeros, padding, 1, out) == 1);
  }
  // The first failure stops the chain and the loop, so errno is still the one left by that write.
  if (!written) reason = std::strerror(errno);
  return written;
}

namespace {

// ---- Reading ----

struct Layout {
  // Must be at an address aligned for the entries, as a mapping is, because Entries casts straight
  // into it.
  char* bytes;
  const Header* header;
  template <class T>
  T* Entries(Section s) const {
    return reinterpret_cast<T*>(bytes + header->entries[s].offset);
  }
  // Divides without remainder once CheckHeader has passed, since it refuses a section that ends
  // within an entry.
  std::size_t Count(Section s) const { return header->entries[s].bytes / kEntrySizes[s]; }
};

// Tells what kind of file it is before judging its state: magic, version and entry sizes come
// before the checksum, so a tree in another format is reported as OtherVersion and not as damaged.
// The sections' contents are not read here.
TreeFileFault CheckHeader(const char* bytes, std::size_t size) {
  if (size < sizeof kMagic || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return TreeFileFault::NotTreeFile;
  if (size < sizeof kMagic + sizeof(uint32_t)) return TreeFileFault::Truncated;
  uint32_t version;
  std::memcpy(&version, bytes + sizeof kMagic, sizeof version);
  if (version != kVersion) return TreeFileFault::OtherVersion;
  // The whole first page must be there before the bytes are read as a Header.
  if (size < kPage) return TreeFileFault::Truncated;
  const auto* header = reinterpret_cast<const Header*>(bytes);
  // Another build whose entries are laid out otherwise writes another format.
  if (header->sections != kSections) return TreeFileFault::OtherVersion;
  for (uint32_t s = 0; s < kSections; ++s) {
    if (header->entrySizes[s] != kEntrySizes[s]) return TreeFileFault::OtherVersion;
  }
  if (HeaderChecksum(*header) != header->headerChecksum) return TreeFileFault::Corrupt;
  if (header->fileBytes > size) return TreeFileFault::Truncated;
  for (uint32_t s = 0; s < kSections; ++s) {
    const SectionEntry& e = header->entries[s];
    // The offset is compared with fileBytes first, so the subtraction after it cannot wrap below
    // 0. With 12288 file bytes and an offset of 8192, a section may hold at most 4096. An offset
    // equal to fileBytes is right for an empty section at the end.
    if (e.offset % kPage != 0 || e.offset < kPage || e.offset > header->fileBytes ||
        e.bytes > header->fileBytes - e.offset || e.bytes % kEntrySizes[s] != 0) {
      return TreeFileFault::Inconsistent;
    }
  }
  return TreeFileFault::None;
}

// Reads the sections through the header's offsets, so CheckHeader must have passed first.
TreeFileFault CheckSums(const Layout& file) {
  std::array<ChecksumRegion, kSections> regions;
  for (uint32_t s = 0; s < kSections; ++s) {
    regions[s] = ChecksumRegion{file.bytes + file.header->entries[s].offset, file.header->entries[s].bytes};
  }
  std::array<uint64_t, kSections> sums{};
  ChecksumRegions(regions, sums);
  for (uint32_t s = 0; s < kSections; ++s) {
    if (sums[s] != file.header->entries[s].checksum) return TreeFileFault::Corrupt;
  }
  return TreeFileFault::None;
}

// Whether every entry of [0, n) passes, on every core.
template <class Pass>
bool EveryEntry(int64_t n, const Pass& pass) {
  // Relaxed order is enough, as the flag guards no other data: a range that sees the change late
  // merely checks a few more entries. With no entries it stays true.
  std::atomic<bool> all = true;
  ForEachRange(0, n, [&](int64_t first, int64_t last) {
    for (int64_t k = first; k < last && all.load(std::memory_order_relaxed); ++k) {
      if (!pass(k)) all.store(false, std::memory_order_relaxed);
    }
  });
  return all;
}

bool InRange(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

// Subtracts rather than adds, so a huge length cannot wrap round and pass. In 10 bytes of strings,
// a text at 8 may have length 2 but not 3, and an empty one may start at 10.
bool TextFits(uint64_t at, uint64_t length, std::size_t strings) {
  return at <= strings && length <= strings - at;
}

// A file whose checksums hold may still have been written by no build of
// Quarnel: every number that a reader follows to another entry is checked.
bool TablesAgree(const Layout& file) {
  // There must be exactly one entry before the facts are read through the pointer.
  if (file.Count(kFacts) != 1) return false;
  const SavedFacts& f = *file.Entries<SavedFacts>(kFacts);
  const int64_t positions = f.uniquePositions;
  const int64_t transitions = f.transitions;
  const int64_t texts = f.uniqueTextMoves;
  const int64_t games = f.games;
  const std::size_t strings = file.Count(kStrings);
  // The end marker is the position with the highest number, and a tree holds at least one game.
  if (positions < 1 || transitions < 0 || texts < 0 || games < 1 || f.endMarker != positions) return false;
  // These ranges also make the later casts of plies and minimumGames to int16_t lossless.
  if (!InRange(f.plies, 1, 1000) || !InRange(f.minimumGames, 1, 1000) || f.restarts < 0) return false;
  if (!InRange(f.colour, 0, 2) || !TextFits(f.playerAt, f.playerLength, strings)) return false;
  const auto count = [&](Section s) { return static_cast<int64_t>(file.Count(s)); };
  // The sections must have the lengths that the facts state before any entry is looked at, because
  // the loops below run to the numbers in the facts. A negative cycleCount fails here too, as no
  // section has a negative count.
  if (count(kRecords) != positions || count(kIndex) != positions + 1 || count(kRatings) != positions + 1 ||
      count(kPaths) != positions + 1 || count(kTransitions) != transitions + 1 || count(kTexts) != texts + 1 ||
      count(kGames) != games || count(kGameStarts) != games + 1 || count(kCycleList) != f.cycleCount ||
      count(kSources) < 1 || count(kOrderStart) < 1) {
    return false;
  }
  const PositionRecord* records = file.Entries<PositionRecord>(kRecords);
  const Transition* moves = file.Entries<Transition>(kTransitions);
  const int32_t* byFromOrder = file.Entries<int32_t>(kByFromOrder);
  const int32_t* orderStart = file.Entries<int32_t>(kOrderStart);
  const int32_t* logged = file.Entries<int32_t>(kLogged);
  const int64_t* gameStarts = file.Entries<int64_t>(kGameStarts);
  const SavedGame* saved = file.Entries<SavedGame>(kGames);
  const SavedSource* sources = file.Entries<SavedSource>(kSources);
  const Transition* deleted = file.Entries<Transition>(kDeletedMoves);
  const int32_t* cycleList = file.Entries<int32_t>(kCycleList);
  const SavedLeftOut* leftOut = file.Entries<SavedLeftOut>(kLeftOut);
  // One less than the entries, as the last start only closes the last group: starts 0, 2, 5
  // describe two groups, entries 0 to 1 and 2 to 4.
  const int64_t orders = count(kOrderStart) - 1;
  const int64_t grouped = count(kByFromOrder);
  const int64_t arrivals = count(kLogged);
  const auto move = [&](const Transition& t) {
    return InRange(t.from, 1, positions) && InRange(t.to, 1, positions) && InRange(t.move, 1, texts);
  };
  const auto game = [&](int64_t g) {
    const SavedGame& s = saved[g];
    // The source is bounded before it is used as an index on the next line. The range of result is
    // that of the values AppendGames casts to GameResult.
    if (s.source >= file.Count(kSources) || !InRange(s.result, 0, 3)) return false;
    const uint64_t size = sources[s.source].size;
    // Measured against the size recorded for the games file when the tree was saved; the games
    // file itself is not opened.
    return s.viewStart <= size && s.viewLength <= size - s.viewStart;
  };
  // The starts are checked as a chain: first 0, last equal to the number of entries, none below
  // the one before. Together this keeps every group inside its section. A firstGame or a cycle
  // list entry may be 0, whereas the ends of a move and its text number start from 1.
  return EveryEntry(positions, [&](int64_t k) { return InRange(records[k].firstGame, 0, games); }) &&
         EveryEntry(transitions, [&](int64_t t) {
           return move(moves[t + 1]) && InRange(moves[t + 1].fromOrder, 0, positions + 1) &&
                  InRange(moves[t + 1].toOrder, 0, positions + 1);
         }) &&
         orderStart[0] == 0 && orderStart[orders] == grouped &&
         EveryEntry(orders, [&](int64_t o) { return orderStart[o] <= orderStart[o + 1]; }) &&
         EveryEntry(grouped, [&](int64_t k) { return InRange(byFromOrder[k], 1, transitions); }) &&
         EveryEntry(arrivals, [&](int64_t k) { return InRange(logged[k], 1, positions); }) &&
         gameStarts[0] == 0 && gameStarts[games] == arrivals &&
         EveryEntry(games, [&](int64_t g) { return gameStarts[g] <= gameStarts[g + 1]; }) &&
         EveryEntry(games, game) &&
         EveryEntry(count(kSources), [&](int64_t s) {
           return TextFits(sources[s].nameAt, sources[s].nameLength, strings);
         }) &&
         EveryEntry(count(kDeletedMoves), [&](int64_t t) { return move(deleted[t]); }) &&
         EveryEntry(f.cycleCount, [&](int64_t k) { return InRange(cycleList[k], 0, positions); }) &&
         EveryEntry(count(kLeftOut), [&](int64_t k) {
           return leftOut[k].cause < kLeftOutCauses &&
                  TextFits(leftOut[k].detailAt, leftOut[k].detailLength, strings);
         });
}

// Makes a copy, so the text outlives the mapping.
std::string TextAt(const Layout& file, uint64_t at, uint64_t length) {
  return std::string(file.Entries<char>(kStrings) + at, length);
}

// The games file of source, among the store's: equal ones are kept once.
uint32_t SourceNumber(GameStore& store, const GamesFileIdentity& source) {
  for (std::size_t s = 0; s < store.sources.size(); ++s) {
    const GamesFileIdentity& known = store.sources[s];
    if (known.name == source.name && known.size == source.size && known.modified.tv_sec == source.modified.tv_sec &&
        known.modified.tv_nsec == source.modified.tv_nsec) {
      return static_cast<uint32_t>(s);
    }
  }
  store.sources.push_back(source);
  return static_cast<uint32_t>(store.sources.size() - 1);
}

// The games of the file after those of the store, numbered on from them,
// as a run that read the store's games files and then this one's.
void AppendGames(const Layout& file, GameStore& store) {
  const SavedFacts& f = *file.Entries<SavedFacts>(kFacts);
  // Translates the file's source numbers into the store's. If the store has three sources and the
  // file's first equals its number 2, while the file's second is new, this becomes 2, 3.
  std::vector<uint32_t> sourceNumbers;
  const SavedSource* sources = file.Entries<SavedSource>(kSources);
  for (std::size_t s = 0; s < file.Count(kSources); ++s) {
    timespec modified{};
    modified.tv_sec = sources[s].seconds;
    modified.tv_nsec = sources[s].nanoseconds;
    sourceNumbers.push_back(SourceNumber(
        store, GamesFileIdentity{TextAt(file, sources[s].nameAt, sources[s].nameLength), sources[s].size, modified}));
  }
  // Taken before the file's own count is added below, as it shifts the game numbers: after 100
  // games read, this file's game 7 becomes 107.
  const int64_t readBefore = store.leftOut.read;
  const auto before = static_cast<std::size_t>(store.count);
  // The filters are the first tree's, as the games after it were read so.
  if (before == 0) {
    store.filter = GameFilter{TextAt(file, f.playerAt, f.playerLength), static_cast<PlayerColour>(f.colour),
                              f.hasSince != 0, f.since, f.hasUntil != 0, f.until, f.minimumElo};
  }
  // Grown once before the ranges start, so no entry moves while they fill it; each range writes
  // only its own games.
  store.entries.resize(before + static_cast<std::size_t>(f.games));
  store.count += f.games;
  const SavedGame* saved = file.Entries<SavedGame>(kGames);
  ForEachRange(0, f.games, [&](int64_t first, int64_t last) {
    for (int64_t g = first; g < last; ++g) {
      const SavedGame& s = saved[g];
      GameEntry& e = store.entries[before + g];
      e.viewStart = s.viewStart;
      e.viewLength = s.viewLength;
      e.line = s.line;
      e.fileNumber = s.fileNumber + readBefore;
      e.moveStart = s.moveStart;
      e.moveLength = s.moveLength;
      e.source = sourceNumbers[s.source];
      e.result = static_cast<GameResult>(s.result);
      e.facts = GameFacts{s.whiteElo, s.blackElo, s.year};
    }
  });
  store.filteredOut += f.filteredOut;
  store.leftOut.read += f.leftOutRead;
  for (int c = 0; c < kLeftOutCauses; ++c) store.leftOut.counts[c] += f.leftOutCounts[c];
  // The first few by game number: those of the files before come first.
  const SavedLeftOut* leftOut = file.Entries<SavedLeftOut>(kLeftOut);
  // Stops once the store shows kLeftOutShown games, however many the file lists; the counts added
  // above still cover them all.
  for (std::size_t k = 0; k < file.Count(kLeftOut) && store.leftOut.first.size() < kLeftOutShown; ++k) {
    store.leftOut.first.push_back(LeftOutGame{leftOut[k].game + readBefore, leftOut[k].line,
                                              static_cast<LeftOutCause>(leftOut[k].cause),
                                              TextAt(file, leftOut[k].detailAt, leftOut[k].detailLength)});
  }
}

// Replaces the store's games rather than adding to them. The left-out figures are reset before
// AppendGames, which numbers on from them. The front source exists because TablesAgree demands at
// least one.
void TakeGames(const Layout& file) {
  GameStore& store = Games();
  FreeGames();
  store.filteredOut = 0;
  store.leftOut = LeftOutGames{};
  AppendGames(file, store);
  store.fileName = store.sources.front().name;
}

// Points the table at the section's entries inside the file instead of loading them, so the file's
// bytes must outlast the table's use of them.
template <class Table>
void ViewSection(Table& table, const Layout& file, Section s) {
  table.View(file.Entries<typename Table::value_type>(s), file.Count(s));
}

// Each table is reset before its views are set, because a reset afterwards could undo them. The
// hash indexes used while building are not in the file, so the tables come back ready for reading
// by number.
void TakeTables(const Layout& file, const SavedFacts& f) {
  PositionTable& positions = Positions();
  PreparePositions(positions, kLargeLimits);
  positions.shards.clear();
  ViewSection(positions.records, file, kRecords);
  ViewSection(positions.index, file, kIndex);
  positions.endMarker = f.endMarker;
  TransitionTable& transitions = Transitions();
  ReleaseTransitions(transitions);
  transitions.limits = kLargeLimits;
  ViewSection(transitions.records, file, kTransitions);
  ViewSection(transitions.texts, file, kTexts);
  ViewSection(transitions.byFromOrder, file, kByFromOrder);
  ViewSection(transitions.orderStart, file, kOrderStart);
  transitions.order = SortOrder::ByNumbers;
  ViewSection(Ratings().entries, file, kRatings);
  ViewSection(Ratings().paths, file, kPaths);
  GameArrivals& arrivals = Arrivals();
  ReleaseArrivals(arrivals);
  ViewSection(arrivals.logged, file, kLogged);
  ViewSection(arrivals.gameStarts, file, kGameStarts);
  CycleState& cycles = Cycles();
  ClearCycleState(cycles);
  const int32_t* list = file.Entries<int32_t>(kCycleList);
  // The cycle list is copied, unlike the deleted moves below, which stay a view of the file.
  cycles.list.assign(list, list + f.cycleCount);
  cycles.count = f.cycleCount;
  cycles.restarts = f.restarts;
  ViewSection(cycles.deleted, file, kDeletedMoves);
  TreeCounts& counts = Counts();
  // The fields that track the game being entered are not saved, so they go back to their defaults
  // here.
  counts = TreeCounts{};
  counts.uniquePositions = f.uniquePositions;
  counts.transitions = f.transitions;
  counts.uniqueTextMoves = f.uniqueTextMoves;
  counts.unknownResultsSeen = f.unknownResultsSeen != 0;
}

}  // namespace

namespace {

// The header, then the checksums, then the numbers that lead from entry to entry.
TreeFileFault CheckTree(char* bytes, std::size_t size) {
  if (TreeFileFault fault = CheckHeader(bytes, size); fault != TreeFileFault::None) return fault;
  // The cast waits for CheckHeader, which has shown that a full header page is there.
  const Layout file{bytes, reinterpret_cast<const Header*>(bytes)};
  if (TreeFileFault fault = CheckSums(file); fault != TreeFileFault::None) return fault;
  return TablesAgree(file) ? TreeFileFault::None : TreeFileFault::Inconsistent;
}

// Overwrites the run's limits, tables, games and settings without any check or way back, so it is
// called only on bytes that CheckTree has passed.
void TakeTree(const Layout& file, TreeSettings& settings) {
  const SavedFacts& f = *file.Entries<SavedFacts>(kFacts);
  Limits() = kLargeLimits;
  TakeTables(file, f);
  TakeGames(file);
  settings.plies = static_cast<int16_t>(f.plies);
  settings.minimumGames = static_cast<int16_t>(f.minimumGames);
}

}  // namespace

// On a fault the run's tables and the settings stay as they were. On success the tables view
// bytes, which the caller must keep alive and in place as long as they are used.
TreeFileFault ReadTreeFile(char* bytes, std::size_t size, TreeSettings& settings) {
  if (TreeFileFault fault = CheckTree(bytes, size); fault != TreeFileFault::None) return fault;
  TakeTree(Layout{bytes, reinterpret_cast<const Header*>(bytes)}, settings);
  return TreeFileFault::None;
}

// Recomputes the checksums in place after the bytes were changed. Sections come first, because the
// header's sum covers theirs. One that reaches past size keeps its old checksum, and whether the
// tables agree is not looked at.
void SealTreeFile(char* bytes, std::size_t size) {
  if (size < kPage || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return;
  auto* header = reinterpret_cast<Header*>(bytes);
  for (SectionEntry& e : header->entries) {
    if (e.offset <= size && e.bytes <= size - e.offset) e.checksum = ChecksumOf(bytes + e.offset, e.bytes);
  }
  header->headerChecksum = HeaderChecksum(*header);
}

// On success the tree owns both the mapping and the descriptor until UnmapTreeFile. On a fault
// both are released, tree is left untouched and message says why.
TreeFileFault MapTreeFile(const std::string& name, MappedTree& tree, std::string& message) {
  const auto refuse = [&](TreeFileFault fault) {
    message = TreeFileFaultText(fault, name);
    // The text for Unreadable ends in a colon to take the system's reason, so each path that
    // reports it must have errno set when it calls refuse.
    if (fault == TreeFileFault::Unreadable) message += std::strerror(errno);
    return fault;
  };
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) {
    // close may overwrite errno, so the cause is kept across it and put back for refuse.
    const int error = errno;
    if (fd >= 0) close(fd);
    errno = error;
    return refuse(TreeFileFault::Unreadable);
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  // An empty file cannot be mapped, so it is sorted out here as NotTreeFile. Anything but a
  // regular file is Unreadable, with the reason set by hand because no system call has failed.
  if (!S_ISREG(info.st_mode) || size == 0) {
    close(fd);
    errno = EISDIR;
    return refuse(S_ISREG(info.st_mode) ? TreeFileFault::NotTreeFile : TreeFileFault::Unreadable);
  }
  // The run's tables view the mapping, and a write to them stays in the run.
  void* at = MapGuarded(fd, size, PROT_READ | PROT_WRITE);
  if (at == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
    return refuse(TreeFileFault::Unreadable);
  }
  // The descriptor stays open and the time of writing is kept, as TreeFileInUse compares the file
  // with them later.
  MappedTree mapped{static_cast<char*>(at), size, fd, info.st_mtim};
  TreeFileFault fault = CheckTree(mapped.bytes, size);
  // A file cut while it is checked fails a check on the zeros read past the
  // cut: it is cut short, not damaged.
  const TreeFileFault inUse = TreeFileInUse(mapped);
  // What happened to the file outranks the result of the check, even a pass: bytes read while the
  // file was being written may not belong to one tree.
  if (inUse != TreeFileFault::None) fault = inUse == TreeFileFault::CutInUse ? TreeFileFault::Truncated : inUse;
  if (fault != TreeFileFault::None) {
    UnmapTreeFile(mapped);
    return refuse(fault);
  }
  tree = mapped;
  return TreeFileFault::None;
}

namespace {

Layout LayoutOf(const MappedTree& tree) { return Layout{tree.bytes, reinterpret_cast<const Header*>(tree.bytes)}; }

template <class T>
std::span<const T> SpanOf(const Layout& file, Section s) {
  return {file.Entries<T>(s), file.Count(s)};
}

}  // namespace

// The new tree is mapped and checked before anything is given up, so a refused file leaves the
// earlier one open. The old mapping is closed only after the tables have moved to the new one, and
// before Opened is overwritten, since that record is the only hold on it.
TreeFileFault OpenTreeFile(const std::string& name, TreeSettings& settings, std::string& message) {
  MappedTree tree;
  if (TreeFileFault fault = MapTreeFile(name, tree, message); fault != TreeFileFault::None) return fault;
  TakeTree(LayoutOf(tree), settings);
  CloseTreeFile();
  Opened() = tree;
  return TreeFileFault::None;
}

// Ends every view and span into the tree. The record is cleared afterwards, so a second call does
// nothing instead of closing the descriptor twice.
void UnmapTreeFile(MappedTree& tree) {
  if (tree.bytes == nullptr) return;
  UnmapGuarded(tree.bytes, tree.size);
  close(tree.fd);
  tree = MappedTree{};
}

// Looks for a cut first, since cutting a file also changes its time of writing and would otherwise
// be reported as ChangedInUse. If fstat fails, only a cut already seen in the mapping can be told.
TreeFileFault TreeFileInUse(const MappedTree& tree) {
  struct stat info {};
  const bool known = fstat(tree.fd, &info) == 0;
  if (CutSeen(tree.bytes) || (known && static_cast<std::size_t>(info.st_size) < tree.size)) {
    return TreeFileFault::CutInUse;
  }
  // A file cut and grown again, or written over, reads as something else
  // where its pages are read again; only its time of writing tells.
  const bool written = known && !SameFileTime(info.st_mtim, tree.modified);
  return written ? TreeFileFault::ChangedInUse : TreeFileFault::None;
}

// Gives None when the tables did not come from a mapped file, as after a run that built them from
// games.
TreeFileFault OpenedTreeFileInUse() {
  return Opened().bytes != nullptr ? TreeFileInUse(Opened()) : TreeFileFault::None;
}

// Leaves the run's own tables alone, so several trees can be looked at side by side. The spans
// point into the mapping and end with it, and those of transitions and texts include the
// unused-by-number entry 0.
TreeParts PartsOf(const MappedTree& tree) {
  const Layout file = LayoutOf(tree);
  const SavedFacts& f = *file.Entries<SavedFacts>(kFacts);
  TreeParts parts;
  parts.settings = TreeSettings{static_cast<int16_t>(f.plies), static_cast<int16_t>(f.minimumGames)};
  parts.records = SpanOf<PositionRecord>(file, kRecords);
  parts.transitions = SpanOf<Transition>(file, kTransitions);
  parts.deleted = SpanOf<Transition>(file, kDeletedMoves);
  parts.texts = SpanOf<MoveText>(file, kTexts);
  parts.logged = SpanOf<int32_t>(file, kLogged);
  parts.gameStarts = SpanOf<int64_t>(file, kGameStarts);
  parts.unknownResultsSeen = f.unknownResultsSeen != 0;
  return parts;
}

// Copies what it takes, so the tree may be unmapped afterwards.
void AppendGamesOf(const MappedTree& tree, GameStore& store) { AppendGames(LayoutOf(tree), store); }

// Tables taken from the tree still point into it, so they must not be read after this until they
// are filled anew.
void CloseTreeFile() { UnmapTreeFile(Opened()); }

// The text for Unreadable is left open at its end; MapTreeFile adds the system's reason.
std::string TreeFileFaultText(TreeFileFault fault, const std::string& name) {
  switch (fault) {
    case TreeFileFault::None: return "";
    case TreeFileFault::Unreadable: return "Could not open " + name + ": ";
    case TreeFileFault::NotTreeFile: return name + " is not a tree file";
    case TreeFileFault::OtherVersion: return name + " is a tree file of another version of Quarnel";
    case TreeFileFault::Truncated: return name + " is cut short: a part of the tree file is missing";
    case TreeFileFault::CutInUse: return name + " was cut short while in use: a part of the tree file is missing";
    case TreeFileFault::ChangedInUse: return name + " was written to while in use: what was read of it is not the tree";
    case TreeFileFault::Corrupt: return name + " is damaged: a checksum does not match";
    case TreeFileFault::Inconsistent: return name + " is damaged: its tables do not agree";
  }
  return "";
}
