// The crossing finder's entry points that the knot model calls (reflect by writhe, align to a
// crossing). crossing_services.cpp holds weak stand-ins over the z projection; the crossing
// finder's own definitions, with these signatures, replace them at link time.
#pragma once
#include <cstdio>

// The writhe of the current projection (the sum of the crossing signs); the linking form takes
// two components. The stand-in serves only the writhe form, and prints nothing.
int linking_numbers_and_writhe(int print_writhe, int writhe_only, int component_a, int component_b, const char* word1,
                               const char* word2, int count);
// Looks up the crossing with the id (-1: no lookup) and hands its position in the projection
// plane to out_x, out_y; writes the crossing list to the stream when one is given.
bool crossing_info(int print, int id, double* out_x, double* out_y, FILE* stream);
