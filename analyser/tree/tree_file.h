#pragma once
// The analysed tree as a file that is mapped, not parsed: a header with the
// format's version, the sizes of the entry types and a checksum of every
// section, then the tables as they lie in memory, each on pages of its own.
// Opening one makes the run's tables views of the mapping: nothing is
// replayed, searched or solved again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <span>
#include <string>

#include "games/game_store.h"
#include "tree/game_arrivals.h"
#include "tree/position_table.h"
#include "tree/transition_table.h"

// The settings a tree was built with, which an opened tree brings back.
struct TreeSettings {
  int16_t plies = 0;
  int16_t minimumGames = 0;
};

// CutInUse: the file was cut short after it was checked, while its tables
// were read; ChangedInUse: it was written to since it was opened, at its
// size (cut and grown again, or written over).
enum class TreeFileFault {
  None,
  Unreadable,
  NotTreeFile,
  OtherVersion,
  Truncated,
  Corrupt,
  Inconsistent,
  CutInUse,
  ChangedInUse
};

// Writes the run's analysed tables, games, cycle report and figures to out
// (at its start); false with the reason when a write fails.
bool WriteTreeFile(std::FILE* out, const TreeSettings& settings, std::string& reason);

// Takes the tree file of size bytes at bytes, which must stay in place while
// the tables are used: the tables, the games and the figures of the run
// become those of the tree. Nothing is changed unless it gives None.
TreeFileFault ReadTreeFile(char* bytes, std::size_t size, TreeSettings& settings);

// Writes the checksums of the tree file of size bytes at bytes again, over
// its sections as they now are, where its header can be read: so that a
// changed file reaches the checks that follow the checksums (the fuzzing of
// the reader does this).
void SealTreeFile(char* bytes, std::size_t size);

// Maps the named file (privately: a write to a table never reaches it) and
// reads it; on failure the mapping is gone and message says why in one line.
TreeFileFault OpenTreeFile(const std::string& name, TreeSettings& settings, std::string& message);
// Gives back the mapping of the tree file opened last, once the tables that
// view it are released.
void CloseTreeFile();
// Whether the tree file opened last was cut short or changed since
// (TreeFileInUse).
TreeFileFault OpenedTreeFileInUse();

// A tree file mapped and checked, as a merge reads one at a time: mapped
// privately and checked whole, but not taken by the run's tables. The file
// may be cut short under the mapping: a read past its new end finds zeros
// instead of ending the program with a bus error, and TreeFileInUse tells.
struct MappedTree {
  char* bytes = nullptr;
  std::size_t size = 0;
  int fd = -1;  // kept open, so that the file mapped is the one checked
  timespec modified{};  // when it was last written before it was opened
};
TreeFileFault MapTreeFile(const std::string& name, MappedTree& tree, std::string& message);
void UnmapTreeFile(MappedTree& tree);
// CutInUse where the file of the mapping is now shorter than it, or a read
// of it found zeros past its end; ChangedInUse where it was written since
// it was opened; else None. Either way what was read of it since is not
// the tree.
TreeFileFault TreeFileInUse(const MappedTree& tree);

// What a merge takes of a mapped tree, as it lies in the file.
struct TreeParts {
  TreeSettings settings;
  std::span<const PositionRecord> records;  // position k at [k - 1], the end marker last
  std::span<const Transition> transitions;  // 1..transitions at [1..], the end transitions among them
  std::span<const Transition> deleted;      // those cycle handling deleted, as they were
  std::span<const MoveText> texts;          // cell k at [k]
  std::span<const int32_t> logged;
  std::span<const int64_t> gameStarts;
  bool unknownResultsSeen = false;
};
TreeParts PartsOf(const MappedTree& tree);
// Puts the tree's games after the store's, numbered on from them (among
// the games entered and among those read), as one run over the games
// files of both would; the games files each named once.
void AppendGamesOf(const MappedTree& tree, GameStore& store);

// The line that tells why the named file was refused.
std::string TreeFileFaultText(TreeFileFault fault, const std::string& name);
