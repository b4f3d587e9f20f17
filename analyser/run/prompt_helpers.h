#pragma once
// Console prompts shared by the dialogue: quitting, the beep, yes/no,
// "press Enter", the question asked for an existing output file and the
// refusal of a file name.
#include <string>

#include "support/file_services.h"

void SetConsoleGeometry();
[[noreturn]] void CloseAndEnd();
// Ends the program when the entry, without blanks, is a lone Q or q.
void CheckQuit(const std::string& entry);
void Beep();
bool AskYesNo();
void PressEnterToContinue();
// Waits for the Enter that ends a pause. A run whose start-up questions were
// answered on the command line does not stop before the browser: there the
// pause only ends its line.
void AwaitEnter();
void SetPausesWait(bool wait);
bool PausesWait();
// Returns 'A', 'O' or 'C'.
char AskExistingFile(const std::string& fileName);
// Refuses a name typed at a file prompt: a beep, then why on a line of its
// own (" not a valid filename").
void RefuseFileName(const std::string& why);
// Why a name that stands for a directory, a FIFO or a device is no file to
// read or write: " NAME is a directory", " NAME is not a regular file".
std::string NotRegularFileText(const std::string& name, FileKind kind);
// Why the games file is no file to write to: " NAME is the games file: it
// is not overwritten".
std::string GamesFileText(const std::string& name);
