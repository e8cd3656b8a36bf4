// Straight lines drawn directly into GL (not through the draw hooks), and the edge command that
// reports edge lengths and end positions of a one-component knot.
#pragma once
#include "core/vec.h"

// The n points as one line loop (closed non-zero) or line strip, in the colour (three doubles).
void drawLineLoop(const double* colour, const Vec3* points, int n, int closed);
void drawLine(const Vec3* a, const Vec3* b);

void register_line_drawing_commands();
