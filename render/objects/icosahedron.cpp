// The icosahedron's tables and their recursive subdivision into spherical triangles; the GL
// sphere drawn from it. Midpoints live on the call stack: no allocation at any level.
#include "render/objects/icosahedron.h"

#include <GL/gl.h>
#include <cmath>

#include "core/clock.h"
#include "core/output.h"

// X and Z are the coordinates of a unit icosahedron's vertices on the golden rectangles:
// X = 1 / sqrt(1 + phi^2), Z = phi X with phi the golden ratio.
static constexpr double X = 0.5257311121191336, Z = 0.8506508083520399;

const double icosahedron_vertices[12][3] = {{-X, 0, Z}, {X, 0, Z},  {-X, 0, -Z}, {X, 0, -Z},  {0, Z, X},  {0, Z, -X},
                                            {0, -Z, X}, {0, -Z, -X}, {Z, X, 0},  {-Z, X, 0}, {Z, -X, 0}, {-Z, -X, 0}};

const int icosahedron_faces[20][3] = {{0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},
                                      {8, 10, 1}, {8, 3, 10}, {5, 3, 8},  {5, 2, 3},  {2, 7, 3},
                                      {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6}, {0, 1, 6},
                                      {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11}};

double subdivision_time_limit = 1e7;
static IcosTriangleCallback subdivision_callback = nullptr;
static double subdivision_start = 0;

static void unit_midpoint(double* out, const double* a, const double* b) {
    double m[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    double len = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    for (int k = 0; k < 3; k++) out[k] = m[k] / len;
}

// Splits the spherical triangle at its edges' midpoints (pushed back onto the sphere) into four,
// corners first and the middle one last, until level 0.
// The clock is read at the first call and then at every 64th: a reading costs more than a small
// triangle, and 64 calls take microseconds.
static unsigned clock_countdown = 0;

static int icosahedron_aux(int level, const double* p1, const double* p2, const double* p3) {
    if (clock_countdown-- == 0) {
        clock_countdown = 63;
        if (elapsed_seconds() - subdivision_start > subdivision_time_limit) {
            report_message("icosahedron subdivision timeout");
            return 0;
        }
    }
    if (level <= 0) {
        subdivision_callback(p1, p2, p3);
        return 1;
    }
    double m12[3], m23[3], m31[3];
    unit_midpoint(m12, p1, p2);
    unit_midpoint(m23, p2, p3);
    unit_midpoint(m31, p3, p1);
    if (level == 1) {
        // The last split hands its four triangles over at once (the clock was read for them above).
        subdivision_callback(p1, m12, m31);
        subdivision_callback(m12, p2, m23);
        subdivision_callback(m31, m23, p3);
        subdivision_callback(m31, m12, m23);
        return 1;
    }
    return icosahedron_aux(level - 1, p1, m12, m31) && icosahedron_aux(level - 1, m12, p2, m23) &&
           icosahedron_aux(level - 1, m31, m23, p3) && icosahedron_aux(level - 1, m31, m12, m23);
}

// Faces from 19 down to 0; face (i, j, k) goes in as (vertex i, vertex k, vertex j).
int subdivide_icosahedron(int level, IcosTriangleCallback callback) {
    if (!callback) return 1;
    subdivision_start = elapsed_seconds();
    subdivision_callback = callback;
    clock_countdown = 0;
    for (int f = 19; f >= 0; f--) {
        const int* t = icosahedron_faces[f];
        if (!icosahedron_aux(level, icosahedron_vertices[t[0]], icosahedron_vertices[t[2]], icosahedron_vertices[t[1]]))
            return 0;
    }
    return 1;
}

int subdivide_icosahedron_timed(double* out, int level, IcosTriangleCallback callback, double limit) {
    subdivision_time_limit = limit;
    int result = subdivide_icosahedron(level, callback);
    if (out) *out = 108.0;
    subdivision_time_limit = 1e7;
    return result;
}

static int icos_normals = 0;
static FILE* icos_output = nullptr;

void set_icosphere_output(FILE* f) { icos_output = f; }

void icos_tri(const double* a, const double* b, const double* c) {
    const double* corners[3] = {a, b, c};
    for (const double* p : corners) {
        if (icos_normals) glNormal3dv(p);
        glVertex3dv(p);
    }
    if (icos_output)
        std::fprintf(icos_output, "%f %f %f|%f %f %f|%f %f %f\n", a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]);
}

void draw_icosphere(int level, int with_normals) {
    icos_normals = with_normals;
    subdivide_icosahedron(level, icos_tri);
}
