#include "run/console_window.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "line_reading.h"
#include "run/exit_codes.h"

namespace {

struct Console {
  std::istream* in = &std::cin;
  std::ostream* out = &std::cout;
  EndHandler endHandler;
  bool lastWasCr = false;  // a LF right after a CR belongs to the same line end
  std::string currentLine;
  std::string title;
  int failedExitCode = 0;
};

Console& TheConsole() {
  static Console console;
  return console;
}

bool OutputIsTerminal() {
  Console& c = TheConsole();
  return c.out == &std::cout && isatty(STDOUT_FILENO);
}

// A control byte from a file or a user would drive the terminal (retitle
// it, clear it, make it type into our input): it is shown as "^" and the
// byte's letter instead ("^[" for ESC, "^?" for DEL). Tab keeps its place.
void AppendVisible(std::string& shown, char ch) {
  unsigned char byte = static_cast<unsigned char>(ch);
  if ((byte < 32 && ch != '\t' && ch != '\n') || byte == 127) {
    shown += '^';
    shown += static_cast<char>(byte ^ 64);
  } else {
    shown += ch;
  }
}

}  // namespace

void WriteText(std::string_view text) {
  Console& c = TheConsole();
  std::string shown;
  shown.reserve(text.size());
  for (char ch : text) {
    if (ch == '\r') {
      shown += '\n';
      c.lastWasCr = true;
      continue;
    }
    if (ch == '\n' && c.lastWasCr) {
      c.lastWasCr = false;
      continue;
    }
    c.lastWasCr = false;
    AppendVisible(shown, ch);
  }
  c.out->write(shown.data(), static_cast<std::streamsize>(shown.size()));
  const std::size_t lineEnd = shown.rfind('\n');
  if (lineEnd == std::string::npos) {
    c.currentLine += shown;
  } else {
    c.currentLine.assign(shown, lineEnd + 1);
  }
}

const std::string& CurrentLineText() { return TheConsole().currentLine; }

std::string VisibleText(std::string_view text) {
  std::string shown;
  for (char ch : text) AppendVisible(shown, ch);
  return shown;
}

void WriteChar(char c) { WriteText(std::string_view(&c, 1)); }

void SoundBell() {
  Console& c = TheConsole();
  c.out->put('\a');
  c.lastWasCr = false;
}

void WriteInt(long value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*ld", width, value);
  WriteText(buffer);
}

std::string FormatReal(double value, int width, int decimals) {
  // Round half away from zero as a person would (6.25 -> 6.3); the small
  // margin keeps values such as 6.25 or 0.15 from falling below the half.
  double scale = std::pow(10.0, decimals);
  double rounded = std::floor(std::fabs(value) * scale + 0.5 + 1e-9);
  double result = rounded == 0.0 ? 0.0 : std::copysign(rounded / scale, value);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, result);
  return buffer;
}

void WriteReal(double value, int width, int decimals) { WriteText(FormatReal(value, width, decimals)); }

void EndLine() { WriteText("\n"); }

void FlushConsole() { TheConsole().out->flush(); }

bool TryReadLine(std::string& line, std::size_t limit) {
  FlushConsole();
  TheConsole().currentLine.clear();  // the answer's line end is the terminal's echo
  return ReadBoundedLine(*TheConsole().in, line, limit);
}

std::string ReadLine(std::size_t limit) {
  std::string line;
  if (!TryReadLine(line, limit)) EndProgram(kExitNormal, false);  // the user closed the console
  return line;
}

void SetConsoleTitle(const std::string& title) {
  TheConsole().title = VisibleText(title);
  if (OutputIsTerminal()) {
    *TheConsole().out << "\033]0;" << TheConsole().title << "\007";
  }
}

void MarkRunFailed(int exitCode) { TheConsole().failedExitCode = exitCode; }

void EndProgram(int exitCode, bool keepOpen) {
  Console& c = TheConsole();
  if (exitCode == 0) exitCode = c.failedExitCode;
  c.failedExitCode = 0;  // a test that goes on starts a fresh run
  if (keepOpen && OutputIsTerminal() && !c.title.empty()) {
    *c.out << "\033]0;(Inactive " << c.title << ")\007";
  }
  c.out->flush();
  if (c.endHandler) c.endHandler(exitCode, keepOpen);
  std::exit(exitCode);
}

void SetConsoleStreams(std::istream* in, std::ostream* out) {
  Console& c = TheConsole();
  c.in = in ? in : &std::cin;
  c.out = out ? out : &std::cout;
  c.lastWasCr = false;
  c.currentLine.clear();
}

void SetEndHandler(EndHandler handler) { TheConsole().endHandler = std::move(handler); }
