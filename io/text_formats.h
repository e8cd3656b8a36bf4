// Text coordinate formats: the plain coordinate-list and VECT readers, the text writers chosen by
// `sformat`, and the NEWSUD letter code of cubic-lattice knots.
#pragma once
#include <cstdio>
#include <string>

constexpr int kTextLineSize = 204;  // a text line holds at most 203 characters

// The conversion used for one coordinate by the text writers ("%.15g" at start); only a pattern
// with exactly one real conversion is ever stored here.
extern char coordinate_format[12];
// Stores the pattern when it is safe (one real conversion, at most 11 characters); false otherwise.
bool set_coordinate_format(const char* pattern);
// Set by each VECT read to whether the file carried colours.
extern bool colours_from_file;
// Which NEWSUD writer is used: the new one builds the whole text first (true at start).
extern bool newsud_new_method;

// Appends the file's components and beads to the current knot. 1 when at least one bead is in
// the knot afterwards, 0 on failure (the caller restores or empties the knot).
int read_text_knot_file(FILE* stream);

// Writes the layout given by `sformat`; 0 when the layout refuses the knot (nothing written).
int write_text_knot_file(FILE* stream);

// NEWSUD: one letter per unit step (N +y, E +x, W -x, S -y, U +z, D -z), lower-case letters for
// the moves between components.
std::string newsud_string(bool* success);
int write_newsud_file(FILE* stream);
bool write_newsud_line(FILE* stream);
