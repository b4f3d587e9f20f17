/*
 * Opens the games files an opened tree names and maps the one a game lies in, after comparing its
 * size and time of last change with the saved identity. The shared store holds one mapping at a
 * time and the reason of a refusal. MapSourceOf swaps the mapping when a game of another file is
 * asked for, while SourcesAsSaved opens and compares the files in turn and maps none.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "games/game_store.h"
#include "support/text_utils.h"

namespace {

constexpr std::size_t kMessageMax = 255;

void Refuse(GameStore& store, const std::string& name, const char* what) {
  store.sourceProblem = "The games file " + name + " " + what + ": its games cannot be shown";
  CutTo(store.sourceProblem, kMessageMax);
}

// Opens the games file source names; -1, with the problem in the store,
// when it is missing or no longer as the tree file names it (to the
// nanosecond of its last change).
int OpenAsSaved(GameStore& store, const GamesFileIdentity& source) {
  const int fd = open(source.name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Refuse(store, source.name, "is missing");
    return -1;
  }
  struct stat info {};
  // The open descriptor is examined, not the name, so the file compared is the one mapped later,
  // even if the name passes to another file meanwhile.
  if (fstat(fd, &info) != 0 || static_cast<uint64_t>(info.st_size) != source.size ||
      info.st_mtim.tv_sec != source.modified.tv_sec || info.st_mtim.tv_nsec != source.modified.tv_nsec) {
    close(fd);
    Refuse(store, source.name, "changed since the tree was saved");
    return -1;
  }
  return fd;
}

}  // namespace

GamesFileIdentity LoadedGamesFile() {
  const GameStore& store = Games();
  return GamesFileIdentity{store.fileName, store.mapping.size, store.mapping.modified};
}

bool MapSourceOf(const GameEntry& game) {
  GameStore& store = Games();
  // A problem noted by SourcesAsSaved also rules out this shortcut, so the file is then opened and
  // compared afresh.
  if (store.mapping.bytes != nullptr && store.mappedSource == game.source && store.sourceProblem.empty()) return true;
  UnmapFile(store.mapping);
  store.sourceProblem.clear();
  const GamesFileIdentity& source = store.sources[game.source];
  store.fileName = source.name;
  const int fd = OpenAsSaved(store, source);
  if (fd < 0) return false;
  if (!MapFile(fd, store.mapping)) {
    Refuse(store, source.name, "could not be mapped");
    return false;
  }
  store.mappedSource = game.source;
  return true;
}

bool SourcesAsSaved() {
  GameStore& store = Games();
  for (const GamesFileIdentity& source : store.sources) {
    const int fd = OpenAsSaved(store, source);
    if (fd < 0) return false;
    close(fd);
  }
  return true;
}
