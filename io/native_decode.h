// Decoding of the native file's single-precision bead coordinates, the bulk of a large load.
#pragma once
#include <cstddef>

// Decodes n big-endian IEEE singles from q into doubles at out (exact: every single is a
// double); false when any of them is infinite or not a number. The test is made on the singles'
// bits, which decide it for the doubles too.
bool decode_be_f32_to_doubles(const unsigned char* q, size_t n, double* out);
