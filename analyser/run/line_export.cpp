#include "run/line_export.h"

#include <cerrno>
#include <cstdio>

#include "games/game_store.h"
#include "run/console_window.h"
#include "run/prompt_helpers.h"
#include "run/run_state.h"
#include "run/startup_dialogue.h"
#include "support/error_reports.h"
#include "support/field_editor.h"
#include "support/file_services.h"
#include "support/text_utils.h"

namespace {

constexpr const char* kWorkFile = "~inesQ7.txt";
constexpr char kCtrlZ = 26;

// Records a failed file step for the CheckIo that follows it; a success
// never clears a failure noted earlier in the same step.
void NoteIo(bool ok) {
  if (!ok) SetIoResult(errno != 0 ? errno : EIO);
}

std::FILE* OpenFile(const std::string& name, const char* mode) {
  errno = 0;
  std::FILE* file = std::fopen(name.substr(0, kOpenNameMax).c_str(), mode);
  NoteIo(file != nullptr);
  return file;
}

void CloseFile(std::FILE*& file) {
  if (file == nullptr) return;
  errno = 0;
  NoteIo(std::fclose(file) == 0);
  file = nullptr;
}

void WriteFileLine(std::FILE* file, const std::string& text) {
  errno = 0;
  std::string line = text + "\r\n";
  NoteIo(file != nullptr && std::fwrite(line.data(), 1, line.size(), file) == line.size());
}

// One line of a text file, at most 255 characters kept. A line ends at LF,
// CR or CR LF; a Ctrl-Z ends the input. False when no line was left.
bool ReadFileLine(std::FILE* file, std::string& line) {
  line.clear();
  int c = std::getc(file);
  if (c == EOF || c == kCtrlZ) return false;
  while (c != EOF && c != kCtrlZ && c != '\n' && c != '\r') {
    if (line.size() < kShortStringMax) line += static_cast<char>(c);
    c = std::getc(file);
  }
  if (c == '\r') {
    int next = std::getc(file);
    if (next != '\n' && next != EOF) std::ungetc(next, file);
  } else if (c == kCtrlZ) {
    std::ungetc(c, file);
  }
  return true;
}

bool IsPlausibleName(const std::string& name) {
  // The existence test ends the program on such names; here they are just
  // not valid.
  return !name.empty() && name[0] != ' ' && name[0] != '*';
}

// The work file cannot be the line file as well: putting an entry in front
// would empty the file and then copy it onto itself.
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

void WriteEntry(std::FILE*& file, const std::string& comment, const std::string& lineText,
                const std::string* gameText) {
  WriteFileLine(file, "");
  CheckIo(609);
  WriteFileLine(file, comment);
  CheckIo(610);
  WriteFileLine(file, LineFileForm(lineText));
  CheckIo(612);
  if (gameText != nullptr) WriteGameText(file, *gameText);
  CloseFile(file);
  CheckIo(615);
}

// Copies the old line file after the new entry in the work file, then lets
// the work file take the line file's place in one step.
void PutEntryInFront(const std::string& workName, const std::string& lineName) {
  std::FILE* old = OpenFile(lineName, "rb");
  std::FILE* work = old != nullptr ? OpenFile(workName, "ab") : nullptr;
  CheckIo(616);
  std::string line;
  while (ReadFileLine(old, line)) WriteFileLine(work, line);
  CloseFile(old);
  CloseFile(work);
  CheckIo(617);
  errno = 0;
  NoteIo(std::rename(workName.substr(0, kOpenNameMax).c_str(), lineName.substr(0, kOpenNameMax).c_str()) == 0);
  CheckIo(618);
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

std::string WorkFileName(const std::string& lineFileName) {
  // Beside the line file, so that the closing rename never crosses file systems.
  if (lineFileName.find('/') != std::string::npos) return DirectoryPart(lineFileName) + kWorkFile;
  TextFile work;
  AssignResolved(work, kWorkFile);
  return work.name;
}

void ChooseLineFile() {
  RunSettings& settings = Settings();
  std::string name = settings.lineFileName;
  for (;;) {
    EditField("Line file", name);
    if (name == "Q") CloseAndEnd();
    bool existed = false;
    if (IsPlausibleName(name) && !IsWorkFileName(name) && IsUsableFileName(name, existed)) break;
    Beep();
    EndLine();
    WriteText(" not a valid filename");
    EndLine();
  }
  settings.lineFileName = name;
  State().lineFileChosen = false;
}

bool OpenLineFile(std::FILE*& file, const std::string& name, std::string& status) {
  errno = 0;
  std::FILE* probe = std::fopen(name.substr(0, kOpenNameMax).c_str(), "rb");
  if (probe == nullptr) {
    // Only a missing file is created here: an existing one that cannot be
    // read must not be emptied without the question below.
    if (errno != ENOENT) return false;
    file = std::fopen(name.substr(0, kOpenNameMax).c_str(), "wb");
    status = "written";
    return file != nullptr;
  }
  std::fclose(probe);
  switch (AskExistingFile(name)) {
    case 'O':
      file = std::fopen(name.substr(0, kOpenNameMax).c_str(), "wb");
      status = "created";
      return file != nullptr;
    case 'A':
      file = OpenFile(name, "ab");
      CheckIo(537);
      status = "appended";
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

  std::string workName = WorkFileName(settings.lineFileName);
  std::FILE* file = nullptr;
  std::string status;
  if (state.lineFileChosen) {
    file = OpenFile(workName, "wb");
    CheckIo(537);
    status = "appended";
  } else {
    settings.lineFileName = ResolveName(settings.lineFileName);
    workName = WorkFileName(settings.lineFileName);
    if (!OpenLineFile(file, settings.lineFileName, status)) return;
    if (status == "appended") {
      CloseFile(file);
      file = OpenFile(workName, "wb");
      CheckIo(388);
    }
  }

  WriteEntry(file, AskComment(), lineText, gameText);
  if (status == "appended") {
    PutEntryInFront(workName, settings.lineFileName);
    status = "prepended";
  }
  EndLine();
  WriteText(" " + settings.lineFileName + " " + status);
  EndLine();
}
