// Saves into a line file of arbitrary old content, as the browser's S and V
// do, and checks the file byte for byte afterwards. The first byte chooses
// whether a line file is there already (bit 2), the answer at the
// existing-file question (bits 0-1: Enter, o, c, a), whether a game goes
// with the line (bit 3), whether a second save follows (bit 4), a private
// mode (bit 5) and a symlinked line file (bit 6). The input up to its first
// LF is the comment, the rest the old content. The old content must follow
// the new entry whole whatever its bytes, be gone after an overwrite, or be
// untouched after a cancel; the file keeps its mode and stays a link; no
// temporary file stays behind.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "fuzz_support.h"
#include "games/game_store.h"
#include "run/line_export.h"
#include "run/run_state.h"
#include "support/text_utils.h"

namespace {

const std::string kLine = "1.e4 e5 2.Nf3 Nc6\r3.Bb5 *";
const std::string kGame = "[Event \"Club\"]\r[Result \"1-0\"]\r1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 1-0";

std::string Entry(std::string comment, bool withGame) {
  CutTo(comment, kShortStringMax);  // the console keeps the first 255 bytes of a line
  std::string entry = "\r\n" + comment + "\r\n" + LineFileForm(kLine) + "\r\n";
  if (withGame) WriteGameText(entry, kGame);
  return entry;
}

// One save; the run must go on after it, and its last line says what it did.
void Save(const std::string& input, bool withGame, const std::string& lastLine) {
  std::string output;
  bool returned = RunWithConsole(input, [&] { SaveLine(kLine, withGame ? &kGame : nullptr); }, &output);
  Require(returned, "the save ended the run");
  State().lineFileChosen = true;  // as the browser sets it after S or V
  if (!lastLine.empty()) Require(output.ends_with("\n" + lastLine + "\n"), "the save did not say what it did");
}

void WriteFile(const std::string& name, const std::string& bytes) {
  FILE* out = std::fopen(name.c_str(), "wb");
  bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  Require(out != nullptr && std::fclose(out) == 0 && written, "the old line file could not be written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  ResetRun();
  const std::string folder = EnterWorkFolder();
  const uint8_t flags = data[0];
  const std::string_view rest = AsText(data + 1, size - 1);
  const std::size_t lineEnd = std::min(rest.find('\n'), rest.size());
  // A CR would end the typed line early; the comment is what is left.
  std::string comment(rest.substr(0, lineEnd));
  std::erase(comment, '\r');
  const std::string old(rest.substr(std::min(lineEnd + 1, rest.size())));
  const bool existing = flags & 0x04;
  const bool withGame = flags & 0x08;
  const bool linked = existing && (flags & 0x40);
  const char answer = "\nOCA"[flags & 3];
  const mode_t mode = (flags & 0x20) ? 0600 : 0644;
  const std::string file = folder + "/LinesQ7.txt";
  const std::string target = linked ? folder + "/real/notes.txt" : file;
  if (linked) Require(mkdir("real", 0700) == 0 && symlink("real/notes.txt", "LinesQ7.txt") == 0, "no link made");
  if (existing) {
    WriteFile(target, old);
    Require(chmod(target.c_str(), mode) == 0, "no mode set");
  }

  // Enter at the field editor, the answer when the file exists, the comment.
  std::string input = "\n";
  if (existing) input += answer == '\n' ? std::string("\n") : std::string(1, answer) + "\n";
  input += comment + "\n";
  std::string expected = old;
  std::string status;
  if (!existing) {
    expected = Entry(comment, withGame);
    status = " written";
  } else if (answer == 'O') {
    expected = Entry(comment, withGame);
    status = " created";
  } else if (answer != 'C') {
    expected = Entry(comment, withGame) + old;
    status = " prepended";
  }
  Save(input, withGame, status.empty() ? "" : " " + file + status);
  Require(ReadFileBytes(target) == expected, "the line file does not hold what it should");

  if (flags & 0x10) {
    // A second save keeps the file with Enter and puts its entry in front.
    Save("\n" + comment + " again\n", false, " " + file + " prepended");
    expected = Entry(comment + " again", false) + expected;
    Require(ReadFileBytes(target) == expected, "the second save lost content");
  }

  struct stat info {};
  if (existing) {
    Require(stat(target.c_str(), &info) == 0 && (info.st_mode & 07777) == mode, "the line file lost its mode");
  }
  if (linked) Require(lstat(file.c_str(), &info) == 0 && S_ISLNK(info.st_mode), "the line file is no longer a link");
  for (const std::string& name : FilesIn(folder)) {
    Require(name == "LinesQ7.txt" || name == "real/notes.txt", "a save left a file behind");
  }
  return 0;
}
