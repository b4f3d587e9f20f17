#pragma once
// The games that reached a position, a page at a time: each game's number in
// the file, its players, result, date and event, as its tags give them.
#include <cstdint>
#include <string>

constexpr int32_t kGamesPerPage = 20;

// Lists the games of position (a number) from the first page on; Enter
// shows the next page, or goes back after the last. Returns the game (its
// number among the games entered) whose number in the file was typed, or 0
// to go back to the moves.
int32_t ListGamesOf(int32_t position);
// A line of the list without its line end, 80 columns with an event of 11
// characters: texts narrower than their column are filled up, wider ones
// widen the line.
std::string FormatGameListRow(const std::string& number, const std::string& white, const std::string& black,
                              const std::string& result, const std::string& date, const std::string& event);
