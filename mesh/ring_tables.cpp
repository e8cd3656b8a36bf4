// Owns the shared ring storage and the cosine/sine tables of the tube sections; the limits that
// clamp nsegments and ncurve are the tube settings'. Never draws.
#include "mesh/ring_tables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/output.h"
#include "core/parameters.h"
#include "mesh/tube_settings.h"

// Allocates the ring arrays and the cosine and sine tables together and keeps the section counts
// in params within tube_limits. A frame calls update_thing_for_ncur_nseg, which allocates on first
// use, then clamps the counts and refills the tables only when a count differs from the cached
// pair. Setting the nsegments limit replaces every array, so ring contents and pointers taken
// earlier are lost.
Vec3* ring_points = nullptr;
Vec3* ring_prev_points = nullptr;
Vec3* ring_normals = nullptr;
Vec3* ring_prev_normals = nullptr;
Vec3* ring_cap_points = nullptr;
Vec3* ring_work_points = nullptr;
double* ring_cos = nullptr;
double* ring_sin = nullptr;

static int cached_nseg = -1, cached_ncur = -1;
static int max_nseg_calls = 0;

void initialize_cos_sin_cyl() {
    int n = params.nsegments;
    if (n <= 0 || !ring_cos) return;
    // Entry n is written too, so n may not pass the limit the tables were sized for, around + 1
    // entries. With n = 4 the angles are 0, pi/2, pi, 3 pi/2 and 2 pi.
    if (n > tube_limits.around) n = tube_limits.around;
    double step = 2.0 * M_PI / n, angle = 0;
    for (int i = 0; i <= n; i++) {
        ring_cos[i] = std::cos(angle);
        ring_sin[i] = std::sin(angle);
        angle += step;
    }
}

static void free_rings() {
    Vec3** rings[] = {&ring_points, &ring_prev_points, &ring_normals, &ring_prev_normals, &ring_cap_points,
                      &ring_work_points};
    for (Vec3** r : rings) {
        std::free(*r);
        *r = nullptr;
    }
    std::free(ring_cos);
    std::free(ring_sin);
    ring_cos = ring_sin = nullptr;
}

// More segments around a tube than any screen or mesh can show: the six rings and two tables of a
// larger count would take gigabytes (2^31 segments ask for 300 GB).
static constexpr int kMostSegmentsAround = 10000;

void set_max_par_nseg(int n) {
    if (n < 3 || n > kMostSegmentsAround) {
        report_formatted_int("!the value of %d is unacceptable", n);
        return;
    }
    tube_limits.around = n;
    if (params.nsegments < 2) params.nsegments = 2;
    else if (params.nsegments > n) params.nsegments = n;
    free_rings();
    size_t count = static_cast<size_t>(n) + 1;
    Vec3** rings[] = {&ring_points, &ring_prev_points, &ring_normals, &ring_prev_normals, &ring_cap_points,
                      &ring_work_points};
    for (Vec3** r : rings) *r = static_cast<Vec3*>(std::calloc(count, sizeof(Vec3)));
    ring_cos = static_cast<double*>(std::calloc(count, sizeof(double)));
    ring_sin = static_cast<double*>(std::calloc(count, sizeof(double)));
    initialize_cos_sin_cyl();
    // The tables were built for the clamped count; the next frame need not rebuild them.
    cached_nseg = -1;
    if (max_nseg_calls++ > 0) print_format("maximum allowable value for nseg set to %d\n", n);
}

// More steps along a segment than any view or mesh can show: the path of a large knot cut that
// finely takes gigabytes, and 2^31 steps never finish drawing.
static constexpr int kMostStepsAlong = 1000;

void set_max_par_ncur(int n) {
    if (n < 1) return;
    if (n > kMostStepsAlong) {
        report_formatted_int("!the value of %d is unacceptable", n);
        return;
    }
    tube_limits.along = n;
    print_format("maximum allowable value for ncur set to %d\n", n);
}

static void ensure_rings() {
    if (!ring_cos) set_max_par_nseg(tube_limits.around);
}

void update_thing_for_ncur_nseg() {
    ensure_rings();
    if (params.nsegments == cached_nseg && params.ncurve == cached_ncur) return;
    if (params.ncurve > tube_limits.along) {
        std::snprintf(message_buffer, sizeof message_buffer,
                      "!Absurdly large value (%d) of ncur found, setting ncur to %d.", params.ncurve, tube_limits.along);
        report_message(message_buffer);
        print_format("use the command `3dop maxncur %d' to increase the maximum\n", tube_limits.along);
    }
    int ncur = params.ncurve < tube_limits.along ? params.ncurve : tube_limits.along;
    // An ncurve of 0 or less becomes 1 and, below, an nsegments under 3 becomes 2.
    if (ncur < 2) ncur = 1;
    int nseg = params.nsegments < tube_limits.around ? params.nsegments : tube_limits.around;
    if (nseg < 3) nseg = 2;
    cached_ncur = ncur;
    cached_nseg = nseg;
    // Written back before the refill, which reads params.nsegments; an unchanged next call then
    // compares equal and returns early.
    params.nsegments = nseg;
    params.ncurve = ncur;
    initialize_cos_sin_cyl();
}

