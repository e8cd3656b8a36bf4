// The trform command: the whole knot read in another coordinate system or mapped onto another
// surface (radial polynomial, toroidal coordinates, Legendrian lift, icosahedron face, azimuth
// stretch, square-to-disc map, stellation).
#pragma once

// word1 chooses the transform; int2 = int(2), reals and types the record's arrays (element k - 1
// for word k), count the words after the command word, real2..real4 = real(2)..real(4).
void trform_command(const char* word1, int int2, const double* reals, const unsigned char* types, int count,
                    double real2, double real3, double real4);
