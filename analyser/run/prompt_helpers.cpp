/*
 * Asks the console's shared questions and turns the typed answers into a flag, a letter or the end
 * of the run. Prompts that leave the cursor on their line are flushed before the read. One static
 * flag, set through SetPausesWait, decides whether AwaitEnter reads a line or just ends one.
 */
#include "run/prompt_helpers.h"

#include <cctype>

#include "run/console_window.h"
#include "support/file_services.h"

namespace {

bool& WaitingPauses() {
  static bool wait = true;
  return wait;
}

// The first character of a non-empty answer, in upper case.
char FirstUpper(const std::string& answer) {
  // The inner cast matters for bytes above 127: toupper is undefined for negative values.
  return static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
}

}  // namespace

void SetConsoleGeometry() {
  // A terminal has no window origin, size or buffer of its own to set; the
  // title is all that carries over.
  SetConsoleTitle(ProgramPath());
}

void CloseAndEnd() { EndProgram(0, false); }

// " q " ends the run, while "quit" or "q5" returns to the caller.
void CheckQuit(const std::string& entry) {
  std::string copy;
  for (char c : entry) {
    if (c != ' ') copy += c;
  }
  if (copy == "Q" || copy == "q") CloseAndEnd();
}

void Beep() {
  SoundBell();
  FlushConsole();
}

// Enter alone and anything but Y, y, Q or q count as no.
bool AskYesNo() {
  std::string answer = ReadLine(3);
  if (answer.empty()) return false;
  char first = FirstUpper(answer);
  if (first == 'Q') CloseAndEnd();
  return first == 'Y';
}

void PressEnterToContinue() {
  EndLine();
  WriteText(" Press Enter to continue... ");
  FlushConsole();
  AwaitEnter();
}

void AwaitEnter() {
  if (WaitingPauses()) {
    ReadLine(255);
  } else {
    EndLine();
  }
}

void SetPausesWait(bool wait) { WaitingPauses() = wait; }

bool PausesWait() { return WaitingPauses(); }

char AskExistingFile(const std::string& fileName) {
  EndLine();
  WriteText(" The file " + fileName + " already exists");
  EndLine();
  EndLine();
  WriteText(" Enter option...");
  EndLine();
  EndLine();
  WriteText("   a - append (default)");
  EndLine();
  WriteText("   o - overwrite");
  EndLine();
  WriteText("   c - cancel");
  EndLine();
  WriteText(" > ");
  FlushConsole();
  std::string answer = ReadLine(9);
  if (answer.empty()) return 'A';
  char first = FirstUpper(answer);
  // An unknown letter cancels, so a slip of the finger neither appends nor overwrites.
  return (first == 'A' || first == 'O') ? first : 'C';
}

void RefuseFileName(const std::string& why) {
  Beep();
  EndLine();
  WriteText(why);
  EndLine();
}

// Anything but a directory gets the second text, so the caller rules out regular and missing files
// first.
std::string NotRegularFileText(const std::string& name, FileKind kind) {
  return " " + name + (kind == FileKind::Directory ? " is a directory" : " is not a regular file");
}

std::string GamesFileText(const std::string& name) { return " " + name + " is the games file: it is not overwritten"; }
