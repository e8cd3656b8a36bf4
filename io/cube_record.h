// The CUBE lattice record: one closed lattice chain as a start point and one 3-bit direction code
// per step (the records of binary knot sequence files; kept here for the lattice engine too).
#pragma once
#include <cstdio>

#include "core/vec.h"

// Reads one whole record, tag included, into positions (at most capacity points) and stores its
// vertex count in *count. False at the end of the file, on a tag other than "CUBE" ("bad tag >%s<"
// on standard error), a count above capacity (before any code is read), a code 6 or 7, or a 0
// padding bit ("bad bit seen!" on standard error).
bool read_cube_record(int* count, FILE* file, Vec3* positions, int capacity);
