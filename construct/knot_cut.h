// The cut command: removes the edges that a region test under the cut mode selects, so that
// components fall apart into open pieces.
#pragma once

int cut_command(char argv[][260], int* ints, double* doubles, unsigned char* types, int count);
