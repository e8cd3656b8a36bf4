// Recursive subdivision of the icosahedron into spherical triangles, with a wall-clock limit, and
// the GL sphere drawn from it (the utility sphere, obstacle spheres, tests).
#pragma once
#include <cstdio>

typedef void (*IcosTriangleCallback)(const double* a, const double* b, const double* c);

extern const double icosahedron_vertices[12][3];
extern const int icosahedron_faces[20][3];
extern double subdivision_time_limit;  // seconds; 1e7 at start and after every timed run

// Delivers 20 x 4^level triangles on the unit sphere; 1 when all were delivered, 0 when the time
// limit stopped it (reported once).
int subdivide_icosahedron(int level, IcosTriangleCallback callback);
// The same under the limit given; stores 108.0 into *out and puts the limit back to 1e7.
int subdivide_icosahedron_timed(double* out, int level, IcosTriangleCallback callback, double limit);
// Emits the triangles into an open GL_TRIANGLES primitive (with normals when asked).
void draw_icosphere(int level, int with_normals);
void icos_tri(const double* a, const double* b, const double* c);
// The file each triangle is also written to while drawing ("%f %f %f|%f %f %f|%f %f %f\n"), or
// null; the caller owns and closes it.
void set_icosphere_output(FILE* f);
