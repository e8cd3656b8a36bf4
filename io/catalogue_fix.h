// The cat fix tool for putting table knots into a standard position (mirror, swap, reverse).
#pragma once
#include <string>

// One step: a one-character operation word (x y z s 0 1) toggles it, "n" chooses knot `number`
// and clears the operations, "r" clears them, "w" writes the op file; the knot is then reloaded.
// Writes op/NNN.txt (NNN the knot's table index) holding the bit mask.
void register_cat_command();
