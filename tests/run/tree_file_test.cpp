#include "tree/tree_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "games/game_store.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "support/table_limits.h"
#include "tree/cycle_detection.h"
#include "tree/game_arrivals.h"
#include "tree/position_table.h"
#include "tree/rating_table.h"
#include "tree/transition_table.h"
#include "tree/tree_counts.h"

namespace {

// The bytes of a table, to compare a table opened with the one built.
template <class Table>
std::string BytesOf(const Table& table) {
  return std::string(reinterpret_cast<const char*>(table.data()), table.size() * sizeof(*table.data()));
}

struct TablesSeen {
  std::string records, index, transitions, texts, byFromOrder, ratings, paths, logged, deleted;
  std::vector<int32_t> cycleList;
  TreeCounts counts;
  bool operator==(const TablesSeen& o) const {
    return records == o.records && index == o.index && transitions == o.transitions && texts == o.texts &&
           byFromOrder == o.byFromOrder && ratings == o.ratings && paths == o.paths && logged == o.logged &&
           deleted == o.deleted && cycleList == o.cycleList &&
           counts.uniquePositions == o.counts.uniquePositions && counts.transitions == o.counts.transitions &&
           counts.uniqueTextMoves == o.counts.uniqueTextMoves;
  }
};

TablesSeen SeeTables() {
  const TransitionTable& t = Transitions();
  TablesSeen seen{BytesOf(Positions().records), BytesOf(Positions().index), BytesOf(t.records), BytesOf(t.texts),
                  BytesOf(t.byFromOrder), BytesOf(Ratings().entries), BytesOf(Ratings().paths),
                  BytesOf(Arrivals().logged), BytesOf(Cycles().deleted), Cycles().list, Counts()};
  // The built tables may hold room beyond their entries.
  seen.transitions.resize(static_cast<std::size_t>(Counts().transitions + 1) * sizeof(Transition));
  return seen;
}

// A tree file's bytes on a page boundary, as the reader finds a mapping.
struct PageBytes {
  char* bytes;
  std::size_t size;
  explicit PageBytes(const std::string& from) : size(from.size()) {
    bytes = static_cast<char*>(std::aligned_alloc(4096, (from.size() / 4096 + 1) * 4096));
    std::memcpy(bytes, from.data(), from.size());
  }
  ~PageBytes() { std::free(bytes); }
};

// The tree of WorldChamp1886.pgn at 60 plies (cycle handling deletes
// transitions and restarts twice), built by the run's phases in large mode,
// and its tree file.
class TreeFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ConsoleCapture console;
    Limits() = kLargeLimits;
    Settings() = RunSettings{};
    Settings().plies = 60;
    Settings().minimumGames = 3;
    Settings().inputFileName = std::string(QUARNEL_TEST_DATA) + "/WorldChamp1886.pgn";
    State() = RunState{};
    Counts() = TreeCounts{};
    ClearCycleState(Cycles());
    Games().removeAnnotations = true;
    std::string message;
    ASSERT_TRUE(LoadGames(Settings().inputFileName, message)) << message;
    PrepareTables();
    ReplayGames();
    CompleteTables();
    AnalyseTree();
    built_ = new TablesSeen(SeeTables());
    std::FILE* out = std::tmpfile();
    std::string reason;
    ASSERT_TRUE(WriteTreeFile(out, TreeSettings{60, 3}, reason)) << reason;
    file_ = new std::string(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    ASSERT_EQ(std::fread(file_->data(), 1, file_->size(), out), file_->size());
    std::fclose(out);
  }
  static void TearDownTestSuite() {
    ReleaseTables();
    FreeGames();
    Limits() = kDefaultLimits;
    Games().removeAnnotations = false;
    delete built_;
    delete file_;
  }
  static TreeFileFault Read(const std::string& bytes) {
    static PageBytes* kept = nullptr;  // the tables view the last one read
    auto* read = new PageBytes(bytes);
    TreeSettings settings;
    const TreeFileFault fault = ReadTreeFile(read->bytes, read->size, settings);
    if (fault == TreeFileFault::None) {
      EXPECT_EQ(settings.plies, 60);
      EXPECT_EQ(settings.minimumGames, 3);
      delete kept;
      kept = read;
    } else {
      delete read;
    }
    return fault;
  }
  // The file with bytes at offset, its checksums written again when sealed.
  static std::string Changed(std::size_t offset, const std::string& bytes, bool sealed) {
    PageBytes changed(*file_);
    std::memcpy(changed.bytes + offset, bytes.data(), bytes.size());
    if (sealed) SealTreeFile(changed.bytes, changed.size);
    return std::string(changed.bytes, changed.size);
  }
  template <class T>
  static std::string Word(T value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
  }
  // Where bytes of a table lie in the file, after the header.
  static std::size_t Find(const std::string& bytes) {
    const std::size_t at = file_->find(bytes, 4096);
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? 0 : at;
  }

  static TablesSeen* built_;
  static std::string* file_;
};
TablesSeen* TreeFile::built_ = nullptr;
std::string* TreeFile::file_ = nullptr;

TEST_F(TreeFile, ReadsBackTheTablesAsBuiltWithoutCopyingThem) {
  ASSERT_EQ(Read(*file_), TreeFileFault::None);
  EXPECT_TRUE(SeeTables() == *built_);
  EXPECT_GT(Cycles().restarts, 0);
  EXPECT_FALSE(Cycles().deleted.empty());
  for (bool viewing : {Positions().records.Viewing(), Positions().index.Viewing(), Transitions().records.Viewing(),
                       Transitions().byFromOrder.Viewing(), Ratings().paths.Viewing(), Arrivals().logged.Viewing()}) {
    EXPECT_TRUE(viewing);
  }
  EXPECT_EQ(Games().count, 20);
  EXPECT_EQ(Games().sources.size(), 1u);
}

TEST_F(TreeFile, RefusesAFileCutShortForeignOrOfAnotherVersion) {
  const std::string& file = *file_;
  const struct {
    std::string bytes;
    TreeFileFault fault;
  } cases[] = {
      {"", TreeFileFault::NotTreeFile},
      {"[Event \"London\"]\n1.e4 e5 1-0\n", TreeFileFault::NotTreeFile},
      {file.substr(0, 10), TreeFileFault::Truncated},
      {file.substr(0, 4095), TreeFileFault::Truncated},
      {file.substr(0, file.size() / 2), TreeFileFault::Truncated},
      {file.substr(0, file.size() - 1), TreeFileFault::Truncated},
      {Changed(8, Word<uint32_t>(99), false), TreeFileFault::OtherVersion},
      // Another build's entry sizes, its header checksum right.
      {Changed(24 + 8, Word<uint64_t>(sizeof(PositionRecord) + 8), true), TreeFileFault::OtherVersion},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.bytes), c.fault) << c.bytes.size();
}

TEST_F(TreeFile, TablesZeroedByACutGiveNoSpanPastThemselves) {
  ASSERT_EQ(Read(*file_), TreeFileFault::None);
  // A file cut while open reads as zeros past the cut: the later half of
  // the tables that bound the moves of a position and the positions of a
  // game, as they would lie past a cut through them.
  TransitionTable& transitions = Transitions();
  GameArrivals& arrivals = Arrivals();
  const std::size_t starts = transitions.orderStart.size();
  const std::size_t games = arrivals.gameStarts.size();
  std::memset(transitions.orderStart.data() + starts / 2, 0, (starts - starts / 2) * sizeof(int32_t));
  std::memset(arrivals.gameStarts.data() + games / 2, 0, (games - games / 2) * sizeof(int64_t));
  const int32_t* table = transitions.byFromOrder.data();
  for (std::size_t o = 0; o + 1 < starts; ++o) {
    const RecordSpan moves = MovesLeaving(transitions, static_cast<int32_t>(o));
    if (moves.first == nullptr) continue;
    EXPECT_LE(moves.first, moves.last) << o;
    EXPECT_GE(moves.first, table) << o;
    EXPECT_LE(moves.last, table + transitions.byFromOrder.size()) << o;
  }
  for (int32_t position = 1; position <= Counts().uniquePositions; ++position) {
    for (const GameArrival& arrival : ArrivalsAt(arrivals, position)) {
      EXPECT_GE(arrival.game, 1);
      EXPECT_LE(arrival.game, Games().count);
    }
  }
}

TEST_F(TreeFile, RefusesAChangedByteOfAnyTable) {
  const TablesSeen& b = *built_;
  for (const std::string* table : {&b.records, &b.index, &b.transitions, &b.texts, &b.byFromOrder, &b.ratings,
                                   &b.paths, &b.logged, &b.deleted}) {
    // A stretch of the table's entries after the first, which all start alike.
    const std::string stretch = table->substr(table->size() / 2, 48);
    const std::size_t at = Find(stretch) + stretch.size() - 1;
    const char was = (*file_)[at];
    EXPECT_EQ(Read(Changed(at, std::string(1, static_cast<char>(was ^ 0x5a)), false)), TreeFileFault::Corrupt) << at;
  }
  // The table of sections, after the entry sizes.
  EXPECT_EQ(Read(Changed(200, "x", false)), TreeFileFault::Corrupt);
}

TEST_F(TreeFile, RefusesTablesThatDoNotAgreeWhateverTheirChecksums) {
  const std::size_t positions = static_cast<std::size_t>(built_->counts.uniquePositions);
  const Transition first = *reinterpret_cast<const Transition*>(built_->transitions.data() + sizeof(Transition));
  const std::size_t transitionAt = Find(built_->transitions.substr(sizeof(Transition), 3 * sizeof(Transition)));
  // Positions from the middle of the log, found from the end of the file: a
  // run of new positions, numbered in turn, looks like a run of the
  // by-order grouping, which lies before the log.
  const std::size_t middle = built_->logged.size() / 2 / sizeof(int32_t) * sizeof(int32_t);
  const std::size_t arrivalAt = file_->rfind(built_->logged.substr(middle, 12 * sizeof(int32_t)));
  ASSERT_NE(arrivalAt, std::string::npos);
  Transition beyond = first;
  beyond.to = static_cast<int32_t>(positions + 1);
  Transition noText = first;
  noText.move = built_->counts.uniqueTextMoves + 1;
  const struct {
    std::size_t at;
    std::string bytes;
  } cases[] = {
      {transitionAt, Word(beyond)},
      {transitionAt, Word(noText)},
      {arrivalAt, Word(int32_t{0})},
      {arrivalAt, Word(static_cast<int32_t>(positions + 1))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(Changed(c.at, c.bytes, true)), TreeFileFault::Inconsistent) << c.at;
    EXPECT_EQ(Read(Changed(c.at, c.bytes, false)), TreeFileFault::Corrupt) << c.at;
  }
  EXPECT_EQ(Read(Changed(0, "", true)), TreeFileFault::None);
}

TEST_F(TreeFile, FaultTextsNameTheFileInOneLine) {
  for (TreeFileFault fault : {TreeFileFault::NotTreeFile, TreeFileFault::OtherVersion, TreeFileFault::Truncated,
                              TreeFileFault::Corrupt, TreeFileFault::Inconsistent}) {
    const std::string text = TreeFileFaultText(fault, "/x/p.tree");
    EXPECT_EQ(text.find("/x/p.tree"), 0u) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  }
}

}  // namespace
