// Braid words: their expansion into generator letters, the braid's strands built as open
// components of the current knot from fixed bead paths, and the word as a TeX macro.
#pragma once
#include <string>

#include "core/vec.h"

// The three bead paths of a braid step: followed by a strand that moves one position to the left
// through a crossing, one that moves to the right, and one that keeps its position.
enum BraidPath { BRAID_LEFT_PATH, BRAID_RIGHT_PATH, BRAID_STRAIGHT_PATH };

// The letter of the paths in use: 'c' (cheapo), 'l' or 's' (luxo, super), 'r' (lattice); 0 until
// the first build chooses them.
extern char braid_quality;
extern Vec3 braid_hspace;  // from one strand position to the next
extern Vec3 braid_vspace;  // one braid step
extern Vec3 braid_origin;  // the start of strand 0 in the last build

// Largest power a word may use, and the exponent text's cap while it is read.
constexpr int kMaxBraidPower = 1000000;

// Parses the word (preprocessed in place: brackets to parentheses, '@' to '^'), expands it and
// builds its strands on at least `strands` strands with the paths of `quality`; with tex_given
// also appends the word to the TeX file as the macro. True when the braid was built.
bool build_braid_knot(char quality, int strands, int tex_given, const char* tex_file, const char* tex_macro,
                      char* word);
// Builds `strands` open components from `length` generator letters (lower case a crossing of the
// generator, upper case its inverse, '0' a step without one) with the current quality's paths.
bool braid_strands_to_knot(int strands, int length, const char* expanded_word);
// Appends "\def\MACRO{$ ... $}" for the word to the file (".tex" added unless there).
void write_braid_tex(const char* word, const char* tex_file, const char* tex_macro);
// Replaces one bead path by a copy of the n points (stored as given; made relative on the next
// choice of a quality's paths only).
void set_braid_path(BraidPath path, const Vec3* points, int n);

// The expansion of a word without building it: the letters the parse hands to the final step
// (reached is false when the parse ended before) and whether the whole word parsed. Errors are
// printed as the build prints them. `letter_limit` caps the expansion's length.
struct BraidExpansion {
    bool reached = false;
    bool parsed = false;
    std::string letters;
};
BraidExpansion expand_braid_word(const char* word, int letter_limit);
// The preprocessing: brackets to parentheses and '@' to '^' in place, then the text with the
// implied products written as '*' (ab is a*b, a^3b is a^3*b).
std::string preprocess_braid_word(char* word);
