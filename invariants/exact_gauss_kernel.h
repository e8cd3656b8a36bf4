// The exact Gauss term of one segment against a run of segments, eight pairs at a time: the hot
// loop of the exact ACN and writhe. Owns no state; the caller gathers the segments' end points.
#pragma once

// The end points of the segments by their start bead j: (sx, sy, sz)[j] is bead j,
// (ex, ey, ez)[j] the bead after it.
struct GaussSegmentEnds {
    const double *sx, *sy, *sz, *ex, *ey, *ez;
};

// The signed solid angle omega of segment a-b against segment c-d (the formula is in the source): positive for a positive crossing, 0 for a coplanar pair and for coincident
// beads.
double exact_gauss_omega(double ax, double ay, double az, double bx, double by, double bz, double cx, double cy,
                         double cz, double dx, double dy, double dz);

// Adds |omega| and omega of segment a-b against every segment j in [begin, end) to *acn and
// *writhe. The sum is taken in a fixed order for given arguments (the same on every machine and
// thread count).
void exact_gauss_run(double ax, double ay, double az, double bx, double by, double bz, const GaussSegmentEnds& s,
                     int begin, int end, double* acn, double* writhe);

// atan2(y, x) without a library call, so that it is vectorised with the rest
// of the term: within 2 units in the last place of the library's value.
double gauss_atan2(double y, double x);
