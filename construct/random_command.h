// The random command: random tangles, random braid words, random knots, chains and Gaussian walks,
// and the test of the random directions.
#pragma once

// Composes "braid -str S " and L random generator letters (no letter beside its inverse, a blank
// after every 50th) and runs it. Mode 0 draws S and L, mode 1 draws L, any other mode takes both.
// Composes six random tangles and 'c' for the tangle calculator, runs it and splits long cylinders.
// The random and rand handler (registered by the construction command table).
int random_command(char argv[][260], int* ints, double* doubles, unsigned char* types, int count);
