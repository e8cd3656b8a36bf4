// Unit lattice steps as the letters of the NEWSUD code: N (+y), E (+x), W (-x), S (-y), U (+z),
// D (-z).
#pragma once
#include "core/vec.h"

// The letter of a unit step; false (letter untouched) for any other step.
bool increment_to_direction_letter(char* letter, const IVec3& step);
