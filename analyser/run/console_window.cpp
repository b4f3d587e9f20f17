#include "run/console_window.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "line_reading.h"
#include "run/exit_codes.h"
#include "support/utf8_text.h"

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

void AppendHex(std::string& shown, const char* prefix, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  shown += prefix;
  shown += kDigits[byte >> 4];
  shown += kDigits[byte & 15];
}

// A control byte from a file or a user would drive the terminal (retitle
// it, clear it, make it type into our input): a C0 byte or DEL is shown as
// "^" and the byte's letter instead ("^[" for ESC, "^?" for DEL), a C1 byte
// (0x80 to 0x9F, 0x9B is a CSI) standing alone as "\x9B", and a C1
// character written in UTF-8 as "\u009B". Tab keeps its place; other bytes
// above 127, UTF-8 or the old 8-bit code pages, are shown as they are.
// Appends what text[at] begins and returns the count of bytes it took.
std::size_t AppendVisible(std::string& shown, std::string_view text, std::size_t at) {
  const char ch = text[at];
  const unsigned char byte = static_cast<unsigned char>(ch);
  if ((byte < 32 && ch != '\t' && ch != '\n') || byte == 127) {
    shown += '^';
    shown += static_cast<char>(byte ^ 64);
    return 1;
  }
  const std::size_t length = MultiByteLength(text, at);
  if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
    AppendHex(shown, "\\u00", static_cast<unsigned char>(text[at + 1]));
    return 2;
  }
  if (length > 0) {
    shown.append(text.substr(at, length));
    return length;
  }
  if (byte >= 0x80 && byte < 0xA0) {
    AppendHex(shown, "\\x", byte);
  } else {
    shown += ch;
  }
  return 1;
}

}  // namespace

void WriteText(std::string_view text) {
  Console& c = TheConsole();
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char ch = text[at];
    if (ch == '\r') {
      shown += '\n';
      c.lastWasCr = true;
      ++at;
      continue;
    }
    if (ch == '\n' && c.lastWasCr) {
      c.lastWasCr = false;
      ++at;
      continue;
    }
    c.lastWasCr = false;
    at += AppendVisible(shown, text, at);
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
  for (std::size_t at = 0; at < text.size();) at += AppendVisible(shown, text, at);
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
  // The answer's line end is the terminal's echo; at the end of input there
  // is none, and the prompt's line is ended here, so that what comes after
  // (the shell's prompt too) starts a line of its own.
  const bool promptShown = !TheConsole().currentLine.empty();
  TheConsole().currentLine.clear();
  if (ReadBoundedLine(*TheConsole().in, line, limit)) return true;
  if (promptShown) EndLine();
  return false;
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

void GuardStandardStreams() {
  // A reader gone from the pipe makes a write fail (EPIPE) instead of ending
  // the program: the exports are written all the same, and the end tells.
  std::signal(SIGPIPE, SIG_IGN);
  // A standard stream the caller closed: /dev/null takes its number, so that
  // no file the run opens is written as standard output; output to a closed
  // stream is output lost.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
    if (fd == STDOUT_FILENO) std::cout.setstate(std::ios::badbit);
  }
}

bool OutputWritten() {
  Console& c = TheConsole();
  c.out->flush();
  return !c.out->fail();
}

void EndProgram(int exitCode, bool keepOpen) {
  Console& c = TheConsole();
  if (exitCode == 0) exitCode = c.failedExitCode;
  c.failedExitCode = 0;  // a test that goes on starts a fresh run
  if (keepOpen && OutputIsTerminal() && !c.title.empty()) {
    *c.out << "\033]0;(Inactive " << c.title << ")\007";
  }
  if (!OutputWritten() && exitCode == 0) exitCode = kExitOutputNotWritten;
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
