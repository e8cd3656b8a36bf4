// Rotation angles typed as fractions of a full turn ("1/4" is 90 degrees), shared by the view
// rotation and the knot's about command.
#pragma once

// Reads N/M into N * 360 / M degrees and returns 1; "!denominator of 0 in `%s'" or
// "!badly formed fraction `%s'" and 0 otherwise (out unchanged).
int fraction_of_turn_to_degrees(const char* text, double* out);
