#pragma once
// Text and number utilities. Short strings hold at most 255 characters;
// positions are counted from 1.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::size_t kShortStringMax = 255;

// Tabs become blanks, runs of blanks one blank, and none is left at either end.
void SqueezeBlanks(std::string& s);
// Appends bytes to text squeezed as SqueezeBlanks squeezes a whole text, but
// for a blank at their end, which more bytes may still follow: tabs become
// blanks, a run of blanks one blank, and none starts the text.
void AppendSqueezed(std::string& text, std::string_view bytes);
void CollapseBlanks(std::string& s);
void TrimLeft(std::string& s);
void TrimRight(std::string& s);
void NormaliseCommand(std::string& s);
void UpperCase(std::string& s);
void LowerCase(std::string& s);
// Replaces the first occurrence of oldText in a long text. A longer
// replacement is built in scratch; without scratch that is a fatal error.
bool ReplaceFirst(const std::string& newText, const std::string& oldText,
                  std::string& text, std::string* scratch);
bool ReplaceFirstStr(const std::string& newText, const std::string& oldText, std::string& s);
void ReplaceChar(char newChar, char oldChar, std::string& text);
int FindChar(char c, int start, const std::string& s);
int LastPosition(char c, const std::string& s);
int CountChar(char c, const std::string& s);
bool StartsWith(const std::string& prefix, const std::string& s);
bool IsDigit(char c);
bool IsNumber(const std::string& s);
std::string Word(const std::string& s, int n);
int WordCount(const std::string& s);
int32_t ToNumberOrZero(const std::string& s);
std::string ZeroPad(int16_t value, int width);
bool SameBytes(const void* a, const void* b, std::size_t n);
// Waits |tenths| tenths of a second.
void Pause(int tenths);
// The text with blanks before it to fill width characters; a longer text as it is.
std::string RightAligned(const std::string& text, std::size_t width);
// Cuts s to at most n characters.
void CutTo(std::string& s, std::size_t n);
