// NEWS strings: a closed lattice walk as one letter per edge (N E W S U D), its canonical form under
// the cube's rotations (and reflections), shifts and reversal, and the knot built from one.
#pragma once
#include <string>

// The 32 quarter turns that pass through all 24 rotations and end where they began.
extern const char kNewsTurnSequence[];

// Keeps only the six letters, then replaces s by the smallest string (strcmp order) over the 24
// rotations (48 symmetries with mirror), every starting edge and both directions of travel.
void canonical_news_string(std::string& s, int mirror);
// The reversed walk (read backwards, every letter inverted) and the point inversion.
std::string reversed_news_walk(const std::string& s);
std::string inverted_news_string(const std::string& s);

// Builds the current knot from the string and loads it into the engine; 1 when done, 0 after a
// reported failure that changed nothing.
int load_news_string(const char* s);
// The engine's NEWS string, made canonical; 0 with an empty text when nothing is loaded.
int clk_engine_news_canonical(std::string& buffer, int mirror);
void news_command(const char* word2, const char* word3);
