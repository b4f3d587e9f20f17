#pragma once
// Removal of comments, variations, bracketed remarks and "$" annotation signs
// from the move sections of the stored games (run option r).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Cleans every stored game that needs it (NeedsCleaning), then prints
// " annotations removed".
void RemoveAnnotations();
// Whether option r may change this move section: it holds a "$", an opener
// "(", "[" or "{", a "!" or "?" sign, or three dots (as a Black move number
// 13... has). A section without any of them is left as it is.
bool NeedsCleaning(std::string_view section);
// What option r makes of a move section (from White's first move to the end
// of the game's text): comments, variations, bracketed remarks and "$" signs
// blanked, "!" and "?" signs dropped, Black's move numbers (13...Bd7) blanked,
// then the blanks squeezed. cleaned receives the result; it is never longer
// than section and must not share its storage.
void CleanMoveSection(std::string_view section, std::string& cleaned);
// Blanks the annotations alone of text from index start to its end, in
// place, and squeezes the blanks; the text only shrinks.
void StripAnnotations(std::string& text, std::size_t start = 0);
// Sets moveStart and moveLength of game g (from 1) from its changed text.
void RecomputeMoveSection(int g);

struct GameEntry;
enum class LeftOutCause : uint8_t;
enum class SectionFound { Yes, NoToken, NoMoveOne };
// Sets moveStart and moveLength of game from its text, unless the text has
// lost its result token or its first move.
SectionFound FindMoveSection(GameEntry& game);
// The same with a token of tokenLength characters at the end of the text.
SectionFound FindMoveSection(GameEntry& game, int tokenLength);
// How the result token is measured after cleaning: by the text's last
// character (a "1/2" then counts as "1/2-1/2", and "(1-0)" is lost with the
// other bracketed text), or as the reader found it, kept as it stands.
enum class TokenRule { LastChar, AsRead };
// What option r does to one game, where it needs it: its annotations
// removed and its move section found again; cleaned is its work buffer.
// Writes nothing.
SectionFound CleanGame(GameEntry& game, std::string& cleaned, TokenRule rule = TokenRule::LastChar);
// Cleans a game read as large mode reads its games (TokenRule::AsRead);
// false, with the cause it is left out for, where no move section is left.
bool CleanReadGame(GameEntry& game, std::string& cleaned, LeftOutCause& cause);
