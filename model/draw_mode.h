// The knot's drawing styles as a bit set, read and switched by commands across the program, and
// the letters of the `mode` command that name its bits.
#pragma once
#include <string>

enum KnotDrawingBits { DRAW_SMOOTH_TUBES = 1, DRAW_CYLINDERS = 2, DRAW_BEADS = 16, DRAW_OBJECT_KNOTS = 0x10000000 };

// Start-up and the reset set it to smooth tubes.
extern int knot_drawing_mode;

// The bit a `mode` letter sets (as the value 2^k), or 0 for a character that names no bit.
int mode_letter_bit(char letter);
// Applies the characters of a `mode` word to mask and returns the new mask. Letters replace the
// mask until a `+` (add) or `~` (toggle for the rest of the word); `h` starts a new mask unless
// toggling; `-` and unknown characters set nothing (unknown ones are reported), and clear the
// mask while it is still to be replaced. With Debug set each step is printed.
int apply_mode_letters(int mask, const char* word);
// The letters of the set bits that have a printed letter, in the order s c b p l C D S E q.
std::string mode_letters_of(int mask);
