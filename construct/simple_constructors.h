// The simplest constructors: straight lines, circles (unknots), Hopf fibres, and the nearest-neighbour
// reordering of all beads.
#pragma once

struct Vec3;

// The closed circle centre + radius (u cos t + v sin t) with n beads.
void construct_unknot(int n, const Vec3& u, const Vec3& v, const Vec3& centre, double radius);
// The unknot command's worker: N = int(1), the texts of words 3 and 6, G = int(4), K = int(5), the
// argument count, and reals[0 .. 6] = real(2) .. real(8).
void unknot_worker(int N, const char* text3, int G, int K, const char* text6, int argc, const double* reals);
// The hopf command's worker: argument count and the first three real values.
void construct_hopf(int argc, double a, double b, double c);
// Reorders the beads by a nearest-neighbour tour starting at bead 0.
void tsp_reorder_beads();

// Command handlers of these constructors (line takes the whole argument record).
int line_command(char argv[][260], int* ints, double* doubles, unsigned char* types, int argc);
