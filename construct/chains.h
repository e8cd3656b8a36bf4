// Rings and chains: a closed necklace of N linked circular rings on a circle in the x-y plane,
// neighbouring rings at right angles, with half-twists spread evenly along it.
#pragma once
#include "core/vec.h"

// N rings of M beads; mode is the number of words given (the construction buttons pass 4), halftwists the
// number of half-twists, tilt degrees added to the rings' starting orientation (only when mode > 3).
void construct_chain(int N, int M, int mode, double halftwists, double tilt);
