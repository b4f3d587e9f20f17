#pragma once
// The console: line-oriented text on standard output, lines read from
// standard input. Tests swap in their own streams and observe the end of
// the program through an end handler instead of a real exit.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

// Writes text; a CR (alone or before LF) is shown as one line end, and every
// other control byte but LF and tab in a visible form ("^[" for ESC, "^G"
// for BEL, "^?" for DEL; "\x9B" for a byte 0x80 to 0x9F outside a UTF-8
// sequence, "\u009B" for such a character in UTF-8), so that no text can
// drive the terminal. The text is looked at whole: a UTF-8 sequence must not
// be split over two writes.
void WriteText(std::string_view text);
// The text with every control byte but LF and tab in that visible form, CR
// included: for texts that reach the terminal other than by WriteText.
std::string VisibleText(std::string_view text);
void WriteChar(char c);
// Writes character 7 as it is: the terminal sounds its bell.
void SoundBell();
// Integer right-aligned in a field of width characters (0: no padding).
void WriteInt(long value, int width = 0);
// Real number rounded half away from zero to decimals places, right-aligned.
std::string FormatReal(double value, int width, int decimals);
void WriteReal(double value, int width, int decimals);
void EndLine();
void FlushConsole();
// What the terminal shows on the line the cursor is on: the text written
// since the last line end or the last line read.
const std::string& CurrentLineText();

// Reads one line, keeping at most limit characters; the rest of the line is
// dropped. End of input means the user closed the console: the line of the
// prompt is ended, and the program ends as CloseAndEnd does.
std::string ReadLine(std::size_t limit);
// The same, but reports end of input (false, the prompt's line ended)
// instead of ending the program.
bool TryReadLine(std::string& line, std::size_t limit);

// Sets the terminal title to the program's path where output is a terminal.
void SetConsoleTitle(const std::string& title);

// The one way out of the program. keepOpen marks "end and keep the window
// open": the text stays readable and the title shows "(Inactive ...)". A run
// that would end with 0 but could not write all of its output ends with
// kExitOutputNotWritten.
[[noreturn]] void EndProgram(int exitCode, bool keepOpen);
// Marks the run as failed: from now on it ends with exitCode however it
// ends (an answer at the failure's own prompts, a quit, closed input), unless
// a non-zero code is given at the end itself.
void MarkRunFailed(int exitCode);

// Makes the standard streams safe to use whatever the caller left of them:
// writes to a pipe whose reader is gone fail instead of ending the program,
// and a stream closed at the start is taken by /dev/null (closed standard
// output counts as not written).
void GuardStandardStreams();
// Flushes the console and tells whether all of its output could be written.
bool OutputWritten();

// Test hooks: replace the streams, and the action taken by EndProgram
// (which must not return; a test handler throws).
void SetConsoleStreams(std::istream* in, std::ostream* out);
using EndHandler = std::function<void(int exitCode, bool keepOpen)>;
void SetEndHandler(EndHandler handler);
