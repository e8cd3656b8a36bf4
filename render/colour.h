// Colour specifications as commands write them.
#pragma once

// Reads "rgb:r/g/b", "rgba:r/g/b/a", "hsv:h/s/v", "rgbi:R/G/B", "#rrggbb", a decimal packed colour
// or a colour name. Every output pointer may be null. Returns 1 on success, 0 (with a message) otherwise.
int parse_colour_spec(const char* spec, int* red, int* green, int* blue, int* alpha, double* r, double* g,
                      double* b, double* a, unsigned int* packed);
void hsv_to_rgb(double h, double s, double v, double* r, double* g, double* b);
