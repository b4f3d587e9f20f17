#pragma once
// The text of the browser's line: move numbers, moves and a "*" where the
// line stands, broken into lines of about 66 characters.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The line holds the moves of plies 1 to 400.
constexpr int16_t kMaxLinePlies = 400;
constexpr std::size_t kMaxLineText = 3200;

// The line while ply n is being chosen: moves[i] is the move of ply i for
// i = 1 to n - 1 (moves[0] is not read). Line breaks are CR characters.
std::string BuildLineText(int16_t n, std::span<const std::string> moves);
