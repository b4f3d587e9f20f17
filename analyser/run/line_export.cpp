#include "run/line_export.h"

#include <sys/stat.h>

#include <cstring>

#include "games/game_store.h"
#include "run/console_window.h"
#include "run/field_editor.h"
#include "run/line_file_update.h"
#include "run/prompt_helpers.h"
#include "run/run_state.h"
#include "run/startup_dialogue.h"
#include "support/file_services.h"
#include "support/text_utils.h"

namespace {

constexpr const char* kWorkFile = "~inesQ7.txt";

// The work file's name is kept from the line file: the dialogue refuses it.
bool IsWorkFileName(const std::string& name) {
  std::size_t slash = name.rfind('/');
  return name.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, kWorkFile) == 0;
}

// The first question of a later save: keep the file, or name another one.
void AskToKeepLineFile() {
  RunSettings& settings = Settings();
  WriteText(" press Enter to write to > " + settings.lineFileName);
  EndLine();
  WriteText("  else type new filename > ");
  FlushConsole();
  std::string answer = ReadLine(kShortStringMax);
  if (answer.empty()) {
    State().lineFileKept = true;
    return;
  }
  SqueezeBlanks(answer);
  CutTo(answer, kStoredNameMax);
  settings.lineFileName = answer;
  ChooseLineFile();
}

std::string AskComment() {
  EndLine();
  WriteText(" > optional comment to appear in file");
  EndLine();
  WriteText(" > ");
  FlushConsole();
  return ReadLine(kShortStringMax);
}

// The entry as the file holds it: an empty line, the comment, the line
// text and, when given, the game text, every line ending in CR LF.
std::string EntryBytes(const std::string& comment, const std::string& lineText, const std::string* gameText) {
  std::string entry = "\r\n" + comment + "\r\n" + LineFileForm(lineText) + "\r\n";
  if (gameText != nullptr) WriteGameText(entry, *gameText);
  return entry;
}

}  // namespace

std::string LineFileForm(const std::string& lineText) {
  std::string form;
  form.reserve(lineText.size() + lineText.size() / 32);
  for (char c : lineText) {
    form += c;
    if (c == '\r') form += '\n';
  }
  return form;
}

void ChooseLineFile() {
  RunSettings& settings = Settings();
  std::string name = settings.lineFileName;
  for (;;) {
    EditField("Line file", name);
    if (name == "Q") CloseAndEnd();
    const FileKind kind = KindOfFile(name);
    bool existed = false;
    int error = 0;
    if (!IsPlainFileName(name) || IsWorkFileName(name)) {
      RefuseFileName(" not a valid filename");
    } else if (kind == FileKind::Directory || kind == FileKind::Other) {
      RefuseFileName(NotRegularFileText(name, kind));
    } else if (IsSameFile(MatchedFileName(name), settings.inputFileName)) {
      // Saving into it would put entries in front of the games, or drop them.
      RefuseFileName(GamesFileText(name));
    } else if (!IsUsableFileName(name, existed, error)) {
      RefuseFileName(" cannot create " + name + ": " + std::strerror(error));
    } else {
      break;
    }
  }
  // A wildcard name stands for the file the test found.
  settings.lineFileName = MatchedFileName(name);
  State().lineFileChosen = false;
}

bool OpenLineFile(const std::string& name, OldContent& old) {
  old = OldContent::Kept;
  // Without a file there is nothing to ask; a name that cannot be written
  // is reported when the entry is.
  struct stat info {};
  if (stat(name.c_str(), &info) != 0) return true;
  switch (AskExistingFile(name)) {
    case 'O':
      old = OldContent::Dropped;
      return true;
    case 'A':
      return true;
    default:
      return false;
  }
}

void SaveLine(const std::string& lineText, const std::string* gameText) {
  RunSettings& settings = Settings();
  RunState& state = State();
  if (!state.lineFileChosen) {
    ChooseLineFile();
  } else if (!state.lineFileKept) {
    AskToKeepLineFile();
  }

  OldContent old = OldContent::Kept;
  if (!state.lineFileChosen) {
    settings.lineFileName = AbsoluteName(ResolveName(settings.lineFileName));
    if (!OpenLineFile(settings.lineFileName, old)) return;
  }
  // Nothing is written before the comment is in: end of input at its
  // prompt ends the run with every file as it was.
  std::string entry = EntryBytes(AskComment(), lineText, gameText);
  std::string status;
  int error = UpdateLineFile(settings.lineFileName, entry, old, status);
  EndLine();
  if (error != 0) {
    WriteText(" Could not write " + settings.lineFileName + ": " + std::strerror(error));
  } else {
    WriteText(" " + settings.lineFileName + " " + status);
  }
  EndLine();
}
