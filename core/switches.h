// Small helpers command handlers share: the on/off/toggle switch for flags, heap-string setters,
// character tests on words, and the two-component comparisons of rmsd and "if 2sap".
#pragma once

// Applies the word after an option keyword to a flag: a prefix of "toggle" inverts it, a prefix
// of "enabled" or exactly "on" sets it, a prefix of "disabled" or exactly "off" clears it, a
// number sets it when non-zero. argc below 2 only reports. Prints "LABEL is on|off". Returns 1,
// or 0 (changing and printing nothing) for any other word that begins with a letter.
int set_on_off_option(bool* flag, const char* word, int value, int argc, const char* label);
// The same for an int flag (non-zero counts as on); stored back as 0 or 1 only when the result is 1.
int set_int_on_off_option(int* flag, const char* word, int value, int argc, const char* label);
// Drawing mode "smooth tubes" (1) becomes cylinders plus beads (18); any other mode stays.
void switch_smooth_tubes_to_beads();

bool string_has_char(const char* s, char c);
bool string_has_dot(const char* s);
bool string_has_colon(const char* s);

// Frees *dst and, when src is given, stores a fresh copy with 102 zeroed bytes of spare room so
// callers may extend it in place.
void set_string(char** dst, const char* src);
// As set_string, but a src that is a prefix of "none" (n, no, non, none) leaves *dst cleared.
void set_string_unless_none(char** dst, const char* src);

// The rmsd command: sqrt of the summed squared distances of bead i and bead i + n/2 of a knot of
// two equal-sized components, printed as "%f\n".
void two_component_rmsd();
// True when the knot has exactly two components whose bounding boxes agree within 1e-5.
bool same_component_boxes();
