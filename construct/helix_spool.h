// Helices (optionally conical and with different x and y frequencies, rebuilt with "...") and
// spools (a random thread of unit steps wound round a core cylinder inside a ball).
#pragma once
#include "core/vec.h"

int helix_command(char argv[][260], int* ints, double* doubles, unsigned char* types, int count);
int spool_command(char argv[][260], int* ints, double* doubles, unsigned char* types, int count);
// N points of the spool walk in the ball of radius R around the core of radius r, with the step
// spread h; 1 on success, 0 after a "!" message.
int spool_walk(int N, Vec3* points, double R, double r, double h);
