// The ring storage and the cosine/sine tables that the smooth tubes, cylinders, cones and the ring
// mesher share, with the limits on tube sections; plain arrays, no drawing.
#pragma once
#include "core/vec.h"

// Ring storage: tube_limits.around + 1 entries each, allocated by set_max_par_nseg. The limits on
// nsegments and ncurve (40 and 60 at start) are tube_limits.around and tube_limits.along.
extern Vec3* ring_points;
extern Vec3* ring_prev_points;
extern Vec3* ring_normals;
extern Vec3* ring_prev_normals;
extern Vec3* ring_cap_points;   // a ring kept for the flat caps of open tube ends
extern Vec3* ring_work_points;  // scratch ring of the tube mesher
// Entry i: cos and sin of i x 2 pi / nsegments, i = 0..nsegments (the last repeats the first).
extern double* ring_cos;
extern double* ring_sin;

void initialize_cos_sin_cyl();
// n < 3 and n > 10000 are refused. Reallocates the rings and tables for n segments and clamps nsegments.
void set_max_par_nseg(int n);
// n < 1 is ignored, n > 1000 refused.
void set_max_par_ncur(int n);
// Per frame: clamps ncurve and nsegments to their limits and rebuilds the tables when they changed.
void update_thing_for_ncur_nseg();

