// Geometric measures of the current knot. Reads bead positions and component records only.
// Conventions: a segment is named by its start bead (first..last for a closed component,
// first..last-1 for an open one); boxes are (max corner, min corner).
#include "model/knot_measures.h"

#include <cmath>
#include <cstdio>

#include "core/output.h"
#include "core/parameters.h"
#include "core/data_record.h"
#include "model/knot_arrays.h"

// Non-zero makes component_angle_stats report 180 minus the angle between the edges, so a straight
// stretch counts as 0 and not 180.
int angle_turning_form = 0;
// Non-zero selects the bare row of numbers in component_angle_stats in place of the labelled line.
int angle_short_form = 0;

static bool valid_component(int k) { return k >= 0 && k < knot.component_count; }

// Only widens the box, so both corners must start at a real bead.
static void fold_box(Vec3* hi, Vec3* lo, const Vec3& p) {
    if (p.x > hi->x) hi->x = p.x;
    if (p.y > hi->y) hi->y = p.y;
    if (p.z > hi->z) hi->z = p.z;
    if (p.x < lo->x) lo->x = p.x;
    if (p.y < lo->y) lo->y = p.y;
    if (p.z < lo->z) lo->z = p.z;
}

// Box and mean of beads from..to (inclusive); false when the range is empty.
static bool range_box(int from, int to, Vec3* hi, Vec3* lo, Vec3* mean) {
    // An empty knot arrives here as 0..-1. On false the outputs are left untouched, so callers
    // either preset them or return.
    if (to < from || from < 0) return false;
    const Vec3* p = knot.bead_positions;
    // The box in locals: through the pointers (which could alias the beads) every bead cost a
    // store and a load of each side.
    Vec3 h = p[from], l = p[from];
    Vec3 sum = {0, 0, 0};
    for (int i = from; i <= to; i++) {
        fold_box(&h, &l, p[i]);
        sum.x += p[i].x;
        sum.y += p[i].y;
        sum.z += p[i].z;
    }
    *hi = h;
    *lo = l;
    double n = to - from + 1;
    *mean = {sum.x / n, sum.y / n, sum.z / n};
    return true;
}

// The largest distance is the same whichever bead is met first: four running maxima (each a
// chain of its own, where one waited for every comparison) and the largest of them.
static double range_radius(int from, int to, const Vec3& centre) {
    // Compares squared distances and takes a single root at the end. An empty range gives 0.
    const Vec3* p = knot.bead_positions;
    double r[4] = {0, 0, 0, 0};
    int i = from;
    // Whole groups of four go through here and the rest through the next loop: for beads 0..9,
    // this takes 0..7 and leaves 8 and 9.
    for (; i + 3 <= to; i += 4)
        for (int k = 0; k < 4; k++) {
            const double d = distance_squared(&p[i + k], &centre);
            if (d > r[k]) r[k] = d;
        }
    for (; i <= to; i++) {
        const double d = distance_squared(&p[i], &centre);
        if (d > r[0]) r[0] = d;
    }
    double r2 = r[0];
    for (int k = 1; k < 4; k++)
        if (r[k] > r2) r2 = r[k];
    return std::sqrt(r2);
}

// For an empty knot the outputs keep their old values, unlike knot_extents, which writes zeros.
void bounding_box(Vec3* max_out, Vec3* min_out) {
    if (knot.bead_count < 1) return;
    Vec3 hi, lo, mean;
    range_box(0, knot.bead_count - 1, &hi, &lo, &mean);
    if (max_out) *max_out = hi;
    if (min_out) *min_out = lo;
}

// Any output may be null. The radius costs a second pass over the beads, because the mean must be
// known first, so that pass runs only when the radius is asked for.
void knot_extents(Vec3* max_out, Vec3* min_out, Vec3* centre_out, double* radius_out) {
    Vec3 hi = {0, 0, 0}, lo = {0, 0, 0}, mean = {0, 0, 0};
    double r = 0;
    if (range_box(0, knot.bead_count - 1, &hi, &lo, &mean) && radius_out)
        r = range_radius(0, knot.bead_count - 1, mean);
    if (max_out) *max_out = hi;
    if (min_out) *min_out = lo;
    if (centre_out) *centre_out = mean;
    if (radius_out) *radius_out = r;
}

// The same mean as knot_extents gives, without the cost of the box; zero for an empty knot.
Vec3 knot_mean() {
    const int n = knot.bead_count;
    if (n < 1) return Vec3{0, 0, 0};
    const Vec3* p = knot.bead_positions;
    Vec3 sum = {0, 0, 0};
    for (int i = 0; i < n; i++) {
        sum.x += p[i].x;
        sum.y += p[i].y;
        sum.z += p[i].z;
    }
    const double count = n;
    return {sum.x / count, sum.y / count, sum.z / count};
}

KnotExtents knot_extents() {
    KnotExtents e;
    knot_extents(&e.hi, &e.lo, &e.mean, &e.radius);
    return e;
}

double knot_radius_about_centre() {
    double r = 0;
    knot_extents(nullptr, nullptr, nullptr, &r);
    return r;
}

double knot_radius_about_origin() { return knot_radius_about(Vec3{0, 0, 0}); }

// The centre need not be the mean; an empty knot gives 0.
double knot_radius_about(const Vec3& centre) {
    if (knot.bead_count < 1) return 0;
    return range_radius(0, knot.bead_count - 1, centre);
}

void component_bounding_box(Vec3* max_out, Vec3* min_out, int k) { component_extents(max_out, min_out, nullptr, k); }

// Always returns out, so the call can be used inside an expression, but for an invalid or empty
// component the vector keeps its old contents.
Vec3* component_centre(Vec3* out, int k) {
    if (!valid_component(k)) return out;
    const ComponentRecord& c = knot.component_table[k];
    Vec3 hi, lo, mean;
    if (range_box(c.first_bead, c.last_bead, &hi, &lo, &mean)) *out = mean;
    return out;
}

// The single-component counterpart of knot_extents, with the radius taken about the component's
// own mean. Nothing is written for an invalid or empty component.
void component_extents(Vec3* max_out, Vec3* min_out, double* radius_out, int k) {
    if (!valid_component(k)) return;
    const ComponentRecord& c = knot.component_table[k];
    Vec3 hi, lo, mean;
    if (!range_box(c.first_bead, c.last_bead, &hi, &lo, &mean)) return;
    if (max_out) *max_out = hi;
    if (min_out) *min_out = lo;
    if (radius_out) *radius_out = range_radius(c.first_bead, c.last_bead, mean);
}

void radial_extent(double* max_out, double* min_out) {
    if (knot.bead_count < 1) return;
    const Vec3* p = knot.bead_positions;
    // Distance from the z axis, with z ignored: a bead at (3, 4, 10) counts as 5.
    double hi = std::hypot(p[0].x, p[0].y), lo = hi;
    for (int i = 1; i < knot.bead_count; i++) {
        double r = std::hypot(p[i].x, p[i].y);
        if (r > hi) hi = r;
        if (r < lo) lo = r;
    }
    if (max_out) *max_out = hi;
    if (min_out) *min_out = lo;
}

// Squared distance of the origin from the segment a-b (a degenerate segment is its end point).
static double origin_segment_dist2(const Vec3& a, const Vec3& b) {
    Vec3 d = {b.x - a.x, b.y - a.y, b.z - a.z};
    double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    double t = 0;
    if (len2 > 0) {
        // The parameter of the nearest point on the endless line, clamped so that it stays within
        // the segment. For a = (1, -1, 0) and b = (1, 3, 0), t is 4 / 16 = 0.25 and the nearest
        // point is (1, 0, 0).
        t = -(a.x * d.x + a.y * d.y + a.z * d.z) / len2;
        if (t < 0) t = 0;
        if (t > 1) t = 1;
    }
    Vec3 q = {a.x + t * d.x, a.y + t * d.y, a.z + t * d.z};
    return q.x * q.x + q.y * q.y + q.z * q.z;
}

// Over every segment, both end points and the segment's nearest point to the origin are folded
// into the running extremes (squared), which start at 1e19 and -108.
void segment_distance_range(double* max_out, double* min_out) {
    // With no segments at all these starting values survive: the maximum is then reported as 0 and
    // the minimum as the root of 1e19, about 3.16e9.
    double lo = 1e19, hi = -108.0;
    auto fold = [&](double v) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    };
    const Vec3* p = knot.bead_positions;
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        int end = c.closed ? c.last_bead : c.last_bead - 1;
        for (int i = c.first_bead; i <= end; i++) {
            // Following the link, not i + 1, lets the last bead of a closed component join back to
            // its first.
            int j = knot.next_bead[i];
            fold(p[i].x * p[i].x + p[i].y * p[i].y + p[i].z * p[i].z);
            fold(p[j].x * p[j].x + p[j].y * p[j].y + p[j].z * p[j].z);
            // The farthest point of a segment is always an end point, but the nearest may lie
            // inside it, as found here.
            fold(origin_segment_dist2(p[i], p[j]));
        }
    }
    if (max_out) *max_out = std::sqrt(hi < 0 ? 0 : hi);
    if (min_out) *min_out = std::sqrt(lo);
}

static Vec3 unit_towards(const Vec3& from, const Vec3& to) {
    Vec3 d = {to.x - from.x, to.y - from.y, to.z - from.z};
    double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Coincident beads give a zero vector, which makes the dot product in angle_at_bead 0 and the
    // angle 90 degrees.
    if (len == 0) return Vec3{0, 0, 0};
    return Vec3{d.x / len, d.y / len, d.z / len};
}

// x = a.b with a, b the unit edges from bead i to its neighbours; the angle is acos(x) in degrees,
// clamped to 180 at x <= -1 and 0 at x >= 1.
double angle_at_bead(int i) {
    if (i < 0 || i >= knot.bead_count) return 0;
    const Vec3* p = knot.bead_positions;
    // Both edges point away from the bead, so a straight stretch gives x = -1 and 180 degrees, and
    // a sharp fold back gives 0.
    Vec3 a = unit_towards(p[i], p[knot.next_bead[i]]);
    Vec3 b = unit_towards(p[i], p[knot.prev_bead[i]]);
    double x = a.x * b.x + a.y * b.y + a.z * b.z;
    // Rounding can push the product of two unit vectors slightly past 1 or -1, where acos would
    // return NaN.
    double angle = x <= -1 ? 180.0 : (x >= 1 ? 0.0 : std::acos(x) * 180.0 / M_PI);
    if (params.Debug >= 1) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "angle at %d %f %f is %f\n", i, x, std::acos(x < -1 ? -1 : (x > 1 ? 1 : x)),
                      angle);
        print_text(buf);
    }
    return angle;
}

void component_angle_stats(int k) {
    if (!valid_component(k)) return;
    const ComponentRecord& c = knot.component_table[k];
    int from = c.first_bead, to = c.last_bead;
    // The end beads of an open component have no angle, so beads 0..4 are measured over 1..3. With
    // two beads the range becomes 1..0 and nothing is printed.
    if (!c.closed) {
        from = knot.next_bead[c.first_bead];
        to = knot.prev_bead[c.last_bead];
    }
    double sum = 0, lo = 1e9, hi = 0;
    int lo_bead = from, hi_bead = from, n = 0;
    for (int i = from; i <= to; i++) {
        double a = angle_at_bead(i);
        // Converted before the comparisons, so the smallest turning angle belongs to the bead with
        // the widest edge angle.
        if (angle_turning_form) a = 180.0 - a;
        sum += a;
        n++;
        if (a < lo) {
            lo = a;
            lo_bead = i;
        }
        if (a > hi) {
            hi = a;
            hi_bead = i;
        }
    }
    if (n == 0) return;
    double average = sum / n;
    char buf[300];
    if (angle_short_form)
        std::snprintf(buf, sizeof buf, "%d %f %d %f %d %f %f\n", k, lo, lo_bead, hi, hi_bead, hi / lo, average);
    else
        std::snprintf(buf, sizeof buf, "#%d: min %f (%d<--%d-->%d) max %f (%d<--%d-->%d)  max/min %f  aver %f\n", k, lo,
                      knot.prev_bead[lo_bead], lo_bead, knot.next_bead[lo_bead], hi, knot.prev_bead[hi_bead], hi_bead,
                      knot.next_bead[hi_bead], hi / lo, average);
    print_text(buf);
}

// Returns the total edge length; each output pointer may be null. An invalid component returns 0
// and leaves the outputs alone.
double component_edge_stats(int print, int k, double* ratio_out, double* average_out, double* total_out) {
    if (!valid_component(k)) return 0;
    const ComponentRecord& c = knot.component_table[k];
    const Vec3* p = knot.bead_positions;
    int end = c.closed ? c.last_bead : c.last_bead - 1;
    double total = 0, longest = 0, shortest = 1e13;
    int long_bead = c.first_bead, short_bead = c.first_bead;
    for (int i = c.first_bead; i <= end; i++) {
        double len = std::sqrt(distance_squared(&p[i], &p[knot.next_bead[i]]));
        total += len;
        if (len > longest) {
            longest = len;
            long_bead = i;
        }
        if (len < shortest) {
            shortest = len;
            short_bead = i;
        }
    }
    // Five beads make five edges when closed and four when open; a lone open bead has none, and
    // its average is set to 0.
    int segments = c.last_bead - c.first_bead + (c.closed ? 1 : 0);
    double average = segments > 0 ? total / segments : 0;
    double ratio = longest / shortest;
    if (print) {
        char buf[300];
        // The aspect is the length divided by the circumference of a circle of radius cyl_rad:
        // length 62.83 at radius 1 gives about 10.
        std::snprintf(buf, sizeof buf, "#%d: Nb %d tot %f aspect %.2f min %f (%d) max %f (%d) max/min %f aver %f\n", k,
                      c.last_bead - c.first_bead + 1, total, total / (2 * M_PI * params.cyl_rad), shortest, short_bead,
                      longest, long_bead, ratio, average);
        print_text(buf);
    }
    if (ratio_out) *ratio_out = ratio;
    if (average_out) *average_out = average;
    if (total_out) *total_out = total;
    // Done even when print is 0, so total_knot_length also sets this field once per component
    // while recording is on.
    if (data_recording_on) data_set_double_field('l', total);
    return total;
}

double total_knot_length() {
    double sum = 0;
    for (int k = 0; k < knot.component_count; k++) sum += component_edge_stats(0, k, nullptr, nullptr, nullptr);
    return sum;
}

// sqrt of the mean squared distance of the component's beads from their mean.
double component_radius_of_gyration(int k) {
    if (!valid_component(k)) return 0;
    const ComponentRecord& c = knot.component_table[k];
    Vec3 hi, lo, mean;
    if (!range_box(c.first_bead, c.last_bead, &hi, &lo, &mean)) return 0;
    double s = 0;
    for (int i = c.first_bead; i <= c.last_bead; i++) s += distance_squared(&knot.bead_positions[i], &mean);
    // Every bead weighs the same, whatever its mass: two beads 2 apart each lie 1 from the mean,
    // giving 1.
    return std::sqrt(s / (c.last_bead - c.first_bead + 1));
}

double first_component_rog() { return knot.component_count > 0 ? component_radius_of_gyration(0) : 0; }

// Twice the largest distance from the mean, not the largest distance between two beads: an
// equilateral triangle of side 1 gives about 1.155.
double knot_diameter() { return 2.0 * knot_radius_about_centre(); }
