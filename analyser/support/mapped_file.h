#pragma once
// A file mapped for reading while the run needs its bytes. The file may
// change under the mapping meanwhile: a read past the end of a file cut
// short finds zeros instead of ending the program with a bus error, and
// FileChange tells afterwards whether what was read is still the file.
// Every read of the mapping is followed by that check, so that no bytes of
// a changed file are taken for the file's.
#include <cstddef>
#include <ctime>
#include <string>

struct MappedFile {
  const char* bytes = nullptr;
  std::size_t size = 0;
  // Kept open while the bytes are read: the check looks at the file that
  // was mapped, whatever name is given to another one meanwhile.
  int fd = -1;
  timespec modified{};  // the file's last change when it was mapped
};

// Maps the whole of the regular file open on fd, which the mapping takes
// over (it is closed by UnmapFile, or here on failure), and guards it. False
// with errno set when the file cannot be mapped; an empty file maps nothing
// (EINVAL), and nor does one more than the guards hold (EMFILE).
bool MapFile(int fd, MappedFile& file);
void UnmapFile(MappedFile& file);
// Gives back the whole pages of bytes [from, to) of the mapping once they
// have been read: they stay mapped, and a later read brings them back from
// the file.
void ReleaseMappedPages(const MappedFile& file, std::size_t from, std::size_t to);
// How the file differs from what was mapped: empty while it is the same,
// else "shrank from 2514 to 0 bytes", "grew from 2514 to 3000 bytes", "was
// written to" or why it cannot be checked.
std::string FileChange(const MappedFile& file);

// The guarded mapping itself, for a file mapped otherwise (to be written,
// privately): the first size bytes of the file open on fd, MAP_PRIVATE with
// the protection given, which the zero pages read past a cut keep. Null
// with errno set when the file cannot be mapped, and (EMFILE) when every
// guard is in use: they are a few, for the mappings the run holds at once.
// The file stays open.
void* MapGuarded(int fd, std::size_t size, int protection);
void UnmapGuarded(void* bytes, std::size_t size);
// Whether a read of the guarded mapping at bytes found its file cut short.
bool CutSeen(const void* bytes);
// Whether two times of writing of a file (st_mtim) are the same.
bool SameFileTime(const timespec& a, const timespec& b);
