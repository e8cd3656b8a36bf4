// Points on a cubic Bezier curve, for the builders that lay components along such arcs.
#pragma once
#include "core/vec.h"

// Writes the n + 1 points at the parameters 0, 1/n, ..., 1 of the curve with control points p0..p3.
void bezier_points(Vec3* out, int n, const Vec3* p0, const Vec3* p1, const Vec3* p2, const Vec3* p3);
