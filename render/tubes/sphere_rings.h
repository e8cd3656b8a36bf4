// Line grids on the unit sphere and angle arcs: the cap grid of meridians and rings about +z, and
// the fan of an angle at a point.
#pragma once
#include "core/vec.h"

// Meridians at the azimuths (degrees) as line strips through the polar angles (degrees, from +z),
// and one ring (a line loop over the azimuths) at each polar angle.
void draw_sphere_rings(const double* polar, int polar_count, const double* azimuth, int azimuth_count);
// The filled fan of radius r at the point between the unit directions a and b (the shorter way).
void draw_angle_arc(double radius, const Vec3* point, const Vec3* a, const Vec3* b);
