#pragma once
// Removal of comments, variations, bracketed remarks and "$" annotation signs
// from the move sections of the stored games (run option r).
#include <cstddef>
#include <string>

// Cleans every stored game that holds an annotation character, then prints
// " annotations removed".
void RemoveAnnotations();
// Cleans text from index start to its end in place; the text only shrinks.
void StripAnnotations(std::string& text, std::size_t start = 0);
// Sets moveStart and moveLength of game g (from 1) from its changed text.
void RecomputeMoveSection(int g);
