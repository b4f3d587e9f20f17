#pragma once
// The underwrite field editor for short texts such as file names.
#include <string>

void EditField(const std::string& label, std::string& text);
void PadRight(std::string& s, std::size_t n);
void PadRightWith(std::string& s, std::size_t n, char c);
