// Knot-model operations the relaxation calls after its moves: recentring and splitting stuck
// cylinders.
#pragma once

// centre_knot_by_option ("mass": the mean bead position to the origin) lives with the other
// transformations.
#include "model/transform.h"

// With "stuck": splits the cylinders next to refused moves (only while moves were refused).
void split_cylinders(const char* keyword, int index, int flag, int value);
