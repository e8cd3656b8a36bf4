// The random command: random tangles, random braid words, random knots, chains and Gaussian walks,
// and the test of the random directions.
#pragma once

// The random and rand handler (registered by the construction command table).
int random_command(char argv[][260], int* ints, double* doubles, unsigned char* types, int count);
