// The cat fix tool for putting table knots into a standard position (mirror, swap, reverse).
#pragma once
#include <string>

// Writes op/NNN.txt (NNN the knot's table index) holding the bit mask.
void register_cat_command();
