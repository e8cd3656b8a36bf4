// Owns the spun and suspended surfaces: the spin plane and its frame, the record arrays, their
// builds (rebuilt only when an input changed, otherwise reprojected), twist spinning and the twist
// check. Beads are read, never changed, except by the twist check, which puts them back.
#include "fourd/spin_surface.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/clock.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "fourd/fourd.h"
#include "fourd/fourd_hooks.h"
#include "fourd/view_4d.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"

// Builds 4-D surfaces from the beads and keeps them in arrays for the scene drawing.
// position_spin_plane sets the frame and the arc's end beads; spin_knot then turns each edge of
// that arc through a full circle into quads, or only projects the stored corners again when no
// input changed. suspend_knot instead joins the bead edges to two poles on the w axis, and making
// either surface ready marks the other as not ready. The twist check runs as an idle callback that
// turns the real beads and restores them from saved copies.
static void twist_check_step();

SpinSurface spin_surface;
SpinFrame spin_frame = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
SpinPlaneState spin_state;
int surface_colour_mode = 1;
CurveColourMap curve_colour_map;
// Nonzero while the records did not come from the present knot; spin_knot then skips the knot
// checks, the allocation and the rebuild.
int fourd_object_loaded = 0;

namespace {

constexpr int kDrawing4D = 2048;
constexpr uint32_t kOpaque = 0xFF000000u;

// What the last rebuild and allocation used, so a spin with nothing changed only reprojects.
struct RebuildInputs {
    // The starting values match no real input: a frame's e2 has length one, not zero, and the
    // counts below are -1. The first spin therefore allocates and builds.
    Vec3 origin = {0, 0, 0}, e2 = {0, 0, 0};
    int tsn = 0;
    int colour_mode = -102;
    // These two describe the allocation, not the build, and return to -1 when memory runs out so
    // that the next spin tries again.
    int steps = -1, beads = -1;
} last_inputs;

uint32_t record_colour = 0;  // the colour word of new records
double hue = 0.0;

// Twist spinning: the chord's centre and axis u with t1, t2 completing it (frame coordinates).
struct TwistState {
    int active = 0;
    Vec3 centre = {0, 0, 0}, u = {0, 0, 1}, t1 = {1, 0, 0}, t2 = {0, 1, 0};
    // How many times the arc turns about its chord during one full spin.
    double multiplier = 0.0;
    double duration = 2.0, start_time = 0.0;
    int first = 0, last = 0;  // the beads the twist check moves: first .. last - 1
} twist;

Segment4ds* suspension = nullptr;
// The bead count the suspension array was made for; -1 when there is none.
int suspension_beads = -1;

void special(const char* name) {
    if (fourd_services.set_special_display) fourd_services.set_special_display(name);
}
uint32_t hsv_colour(double h, double s, double v) {
    return fourd_services.hsv_to_rgb ? fourd_services.hsv_to_rgb(h, s, v) : kOpaque;
}
void hook_polygon(const Vec3& n, const Vec3* const corners[], int k) {
    // This one test stands for all four polygon slots, so they must be filled together.
    if (!fourd_services.begin_polygon) return;
    double nn[3] = {n.x, n.y, n.z};
    fourd_services.begin_polygon();
    fourd_services.normal(nn);
    for (int i = 0; i < k; i++) {
        double p[3] = {corners[i]->x, corners[i]->y, corners[i]->z};
        fourd_services.vertex(p);
    }
    fourd_services.end_polygon();
}

// The result's z is the signed height above the spin plane, since e2 is the plane's normal; the
// spinning code relies on this.
Vec3 frame_coordinates(const Vec3& p) {
    Vec3 d, out;
    subtract_vectors(&d, &p, &spin_frame.origin);
    to_basis_coordinates(&out, &d, &spin_frame.e0, &spin_frame.e1, &spin_frame.e2);
    return out;
}

// unit((P3 - P1) x (P0 - P2)).
inline void record_normals(SpinSegment4ds* r) {
    // The diagonals are used instead of two sides because a bead lying in the plane does not move:
    // then P0 equals P3 and that side has no length, while the diagonals still span the remaining
    // triangle.
    const double(*P)[3] = r->projected;
    double u0 = P[3][0] - P[1][0], u1 = P[3][1] - P[1][1], u2 = P[3][2] - P[1][2];
    double v0 = P[0][0] - P[2][0], v1 = P[0][1] - P[2][1], v2 = P[0][2] - P[2][2];
    double n0 = u1 * v2 - u2 * v1, n1 = u2 * v0 - u0 * v2, n2 = u0 * v1 - u1 * v0;
    double l2 = n0 * n0 + n1 * n1 + n2 * n2;
    // A quad without area keeps a zero normal instead of dividing by zero.
    if (l2 > 0) {
        double k = 1.0 / std::sqrt(l2);
        n0 *= k, n1 *= k, n2 *= k;
    }
    r->normal[0] = n0, r->normal[1] = n1, r->normal[2] = n2;
}

void append_record(const double A0[4], const double B0[4], const double B1[4], const double A1[4]) {
    // A full array drops further records. spin_knot reserves steps times beads, and the arc has at
    // most as many edges as the knot has beads, so its builds fit.
    if (spin_surface.count >= spin_surface.capacity) return;
    SpinSegment4ds* r = &spin_surface.records[spin_surface.count++];
    const double* c[4] = {A0, B0, B1, A1};
    for (int k = 0; k < 4; k++) {
        // The 4-D corners are kept beside their images so that a change of view needs only a new
        // projection.
        std::memcpy(r->corners[k], c[k], sizeof r->corners[k]);
        project_4d_point(r->projected[k], c[k][0], c[k][1], c[k][2], c[k][3]);
    }
    record_normals(r);
    r->colour = record_colour;
    r->active = 1;
}

// Each point at height h above the plane travels on the circle (h cos phi, h sin phi) in the last
// two coordinates; the frame coordinates are the 4-D coordinates (the plane is z = w = 0).
void spin_segment(const Vec3& a, const Vec3& b) {
    // The caller must have made sure that there is at least one step. With four steps, a point at
    // height 2 visits (z, w) = (0, 2), (-2, 0), (0, -2) and (2, 0), while a point at height 0
    // stays where it is.
    int n = params.p4dss;
    double step = 2 * M_PI / n, phi = 0.0;
    double A0[4] = {a.x, a.y, a.z, 0}, B0[4] = {b.x, b.y, b.z, 0};
    for (int k = 1; k <= n; k++) {
        phi += step;
        double c = std::cos(phi), s = std::sin(phi);
        double A1[4] = {a.x, a.y, a.z * c, a.z * s}, B1[4] = {b.x, b.y, b.z * c, b.z * s};
        append_record(A0, B0, B1, A1);
        // The far side of this quad becomes the near side of the next, so neighbouring records
        // share exactly equal corners.
        std::memcpy(A0, A1, sizeof A0);
        std::memcpy(B0, B1, sizeof B0);
    }
}

// As spin_segment, the two points first turned about the chord by phi x tsn; after the full turn
// the twist is 2 pi tsn, so the ring closes.
void twist_spin_segment(const Vec3& a, const Vec3& b) {
    int n = params.p4dss;
    double step = 2 * M_PI / n, phi = 0.0;
    double A0[4] = {a.x, a.y, a.z, 0}, B0[4] = {b.x, b.y, b.z, 0};
    for (int k = 1; k <= n; k++) {
        phi += step;
        double c = std::cos(phi), s = std::sin(phi);
        // The twist is applied to the original points with the total angle, not to the previous
        // result, so rounding does not build up over the steps.
        Vec3 ta = twist_point(a, phi), tb = twist_point(b, phi);
        double A1[4] = {ta.x, ta.y, ta.z * c, ta.z * s}, B1[4] = {tb.x, tb.y, tb.z * c, tb.z * s};
        append_record(A0, B0, B1, A1);
        std::memcpy(A0, A1, sizeof A0);
        std::memcpy(B0, B1, sizeof B0);
    }
}

// The number of edges from the start bead along next_bead to the end bead, or -1 when the end
// bead cannot be reached (an open component, beads out of range).
int arc_edge_count() {
    int n = knot.bead_count, i = spin_state.start_bead;
    if (i < 0 || i >= n || spin_state.end_bead < 0 || spin_state.end_bead >= n) return -1;
    // An open component has no edge from its last bead back to its first.
    const ComponentRecord& c = knot.component_table[0];
    // The end is tested only after a step, so equal start and end beads on a closed knot count the
    // whole loop and not 0. The limit of n steps stops a walk round a loop that misses the end
    // bead.
    for (int edges = 1; edges <= n; edges++) {
        if (!c.closed && i == c.last_bead) return -1;
        int j = knot.next_bead[i];
        if (j < 0 || j >= n || j == i) return -1;
        if (j == spin_state.end_bead) return edges;
        i = j;
    }
    return -1;
}

void rebuild_spun_surface(int edges) {
    spin_surface.count = 0;
    // The inputs are noted here because spin_knot compares them on the next call to decide between
    // rebuilding and projecting.
    last_inputs.origin = spin_frame.origin;
    last_inputs.e2 = spin_frame.e2;
    last_inputs.colour_mode = surface_colour_mode;
    last_inputs.tsn = params.tsn;
    if (params.Debug) print_text("\nRespinning ... ");
    hue = 0.0;
    // The setup resolves the chord in the spin frame, so it must run after the plane is placed.
    // When it refuses, active stays 0 and the edges are spun plainly.
    if (params.tsn != 0) setup_twist_spinning();
    else twist.active = 0;
    int i = spin_state.start_bead;
    for (int e = 0; e < edges; e++) {
        int j = knot.next_bead[i];
        Vec3 a = frame_coordinates(knot.bead_positions[i]), b = frame_coordinates(knot.bead_positions[j]);
        // The records made from one edge share one colour, and the hue moves on by hue_step per
        // edge.
        if (surface_colour_mode >= 1 && surface_colour_mode <= 3) {
            record_colour = hsv_colour(hue, 1, 1);
            hue += spin_state.hue_step;
        }
        // An edge twists when either of its beads lies strictly between tsba and tsbb: with 10 and
        // 14, the edges 10-11 to 13-14 do. Beads 10 and 14 themselves lie on the twist axis and do
        // not move, so the twisted part still joins its plain neighbours.
        bool twisted = twist.active && ((params.tsba < i && i < params.tsbb) || (params.tsba < j && j < params.tsbb));
        if (twisted) twist_spin_segment(a, b);
        else spin_segment(a, b);
        i = j;
    }
    spin_state.rebuild_needed = 0;
    if (params.Debug) print_text("Done.\n\n");
}

void update_surface_colour_mode() {
    // This is the rule draw_4d applies too; it is needed before the build because the style
    // decides the record colours and whether a rebuild is due.
    if (params.p4dscm == 1) surface_colour_mode = params.p4dsm % 10 + 10;
    else if (params.p4dscm == 2) surface_colour_mode = params.p4dsm;
}

}  // namespace

double curve_hue(double x) {
    const CurveColourMap& m = curve_colour_map;
    if (x < m.a) return m.hue_a;
    if (x > m.b) return m.hue_b;
    return m.hue_a + m.slope * (x - m.a);
}

int spin_records_bead_count() { return last_inputs.beads; }

void clear_spin_plane_positioned() { spin_state.plane_positioned = 0; }

// Grows the record array to hold n records (contents of kept records are kept); 0 on failure.
static int reserve_spin_records(long long n) {
    if (n <= spin_surface.capacity) return 1;
    // Left unwritten: records are read only below count, and an arc spins fewer records than
    // there is room for, so the pages of the rest are never touched.
    SpinSegment4ds* grown = new (std::nothrow) SpinSegment4ds[static_cast<size_t>(n)];
    // The old array is freed only after the new one exists, so a failure leaves the surface as it
    // was.
    if (!grown) return 0;
    if (spin_surface.count > 0) std::memcpy(grown, spin_surface.records, sizeof *grown * spin_surface.count);
    delete[] spin_surface.records;
    spin_surface.records = grown;
    // The caller must keep n within the range of int; spin_knot checks this beforehand.
    spin_surface.capacity = static_cast<int>(n);
    return 1;
}

void position_spin_plane() {
    int n = knot.bead_count;
    // While the 4-D drawing is on show in a window, the plane stays where it is.
    if (n == 0 || (graphics_enabled && knot_drawing_mode == kDrawing4D)) return;
    // The double remainder also folds negative numbers into range: with 10 beads, -3 becomes 7.
    int a = ((spin_state.bead_a % n) + n) % n, b = ((spin_state.bead_b % n) + n) % n;
    // With a single bead the two stay equal, and the zero distance tested below ends the call.
    if (a == b) b = (a + 1) % n;
    spin_state.bead_a = a, spin_state.bead_b = b;
    Vec3 A = knot.bead_positions[a], B = knot.bead_positions[b], d;
    subtract_vectors(&d, &A, &B);
    if (vector_length_squared(&d) == 0.0) return;  // no line through the two beads: the old plane stays
    if (graphics_enabled && fourd_services.use_material) fourd_services.use_material(1);
    Vec3 u = {0, 0, 0}, p = {0, 0, 0}, q = {0, 0, 0}, pd, r;
    unit_vector(&u, &d);
    // p and q are unit vectors at right angles to the line of beads and to each other; the plane's
    // normal is picked from the circle they span.
    perpendicular_vector(&pd, &d);
    unit_vector(&p, &pd);
    cross_product(&pd, &p, &d);
    unit_vector(&q, &pd);
    // The plane holds the line of the two beads and turns about it by 4dspangle.
    double alpha = params.p4dspangle * M_PI / 180.0;
    // An angle of 0 gives r = p and 90 gives r = q, so the plane turns about the line without
    // leaving it.
    set_vector(&r, std::cos(alpha) * p.x + std::sin(alpha) * q.x, std::cos(alpha) * p.y + std::sin(alpha) * q.y,
               std::cos(alpha) * p.z + std::sin(alpha) * q.z);
    // With e0 = u x r the three axes are orthonormal and right-handed, e2 being the normal. Code
    // that changes one of them must keep this, as frame coordinates are taken and turned back on
    // these axes.
    cross_product(&spin_frame.e0, &u, &r);
    spin_frame.e1 = u;
    spin_frame.e2 = r;
    midpoint(&spin_frame.origin, &A, &B);
    // The preview is a square whose corners lie at distance p4dw along plus and minus e0 and e1,
    // with a cone for each axis. It is left out in unattended runs.
    if (graphics_enabled && !unattended_run) {
        double w = params.p4dw;
        Vec3 c[4], s0, s1;
        mult_vector(&s0, &spin_frame.e0, w);
        mult_vector(&s1, &spin_frame.e1, w);
        add_vector(&c[0], &spin_frame.origin, &s0);
        add_vector(&c[1], &spin_frame.origin, &s1);
        subtract_vectors(&c[2], &spin_frame.origin, &s0);
        subtract_vectors(&c[3], &spin_frame.origin, &s1);
        const Vec3* corners[4] = {&c[0], &c[1], &c[2], &c[3]};
        hook_polygon(spin_frame.e2, corners, 4);
        if (fourd_services.draw_cone_segment) {
            const Vec3* axes[3] = {&spin_frame.e2, &spin_frame.e0, &spin_frame.e1};
            for (const Vec3* axis : axes)
                fourd_services.draw_cone_segment(&spin_frame.origin, axis, 0.3 * w, 26, 77, 122, 45);
        }
    }
    spin_state.plane_positioned = 1;
    spin_state.rebuild_needed = 1;
    // The arc starts at a when the bead after a lies on the positive side of the plane.
    Vec3 next = knot.bead_positions[knot.next_bead[a] >= 0 && knot.next_bead[a] < n ? knot.next_bead[a] : a], off;
    subtract_vectors(&off, &next, &spin_frame.origin);
    // This decides which of the two arcs between the beads is spun, because the walk follows
    // next_bead from start to end: with a's successor on or below the plane it begins at b.
    if (dot_product(&off, &spin_frame.e2) > 0) spin_state.start_bead = a, spin_state.end_bead = b;
    else spin_state.start_bead = b, spin_state.end_bead = a;
    fourd_object_loaded = 0;
    // The hues cover 260 degrees over the whole knot, not a full circle, so the last edge does not
    // return to the first colour. A knot of 100 beads gets steps of 2.6.
    spin_state.hue_step = 260.0 / n;
}

void set_spin_plane(int bead1, int bead2, int count, double angle) {
    // With fewer than two words the command only reports the present setting.
    if (count < 2) {
        std::snprintf(text_buffer, sizeof text_buffer, "Current spin plane beads: %d %d   angle: %.2f\n",
                      spin_state.bead_a, spin_state.bead_b, params.p4dspangle);
        print_text(text_buffer);
        return;
    }
    int n = knot.bead_count;
    if (n == 0) {
        report_message("!no beads to place the spin plane on.");
        return;
    }
    special("+spin");
    if (count == 3) params.p4dspangle = angle;
    long long a = bead1, b = bead2;
    // Adds the smallest multiple of n that makes the number non-negative: -3 with 10 beads gets 10
    // and becomes 7. The 64-bit type keeps the negation of the lowest int from overflowing.
    if (a < 0) a += (-a + n - 1) / n * static_cast<long long>(n);
    if (b < 0) b += (-b + n - 1) / n * static_cast<long long>(n);
    a %= n, b %= n;
    // Equal beads are moved two apart; with two beads they are equal again, and
    // position_spin_plane then takes the next bead.
    if (a == b) b = (a + 2) % n;
    spin_state.bead_a = static_cast<int>(a), spin_state.bead_b = static_cast<int>(b);
    params.dirty = 1;
    // Only a change of beads is caught here; a new angle shows up in spin_knot as a changed e2.
    if (spin_state.bead_a != spin_state.last_a || spin_state.bead_b != spin_state.last_b) spin_state.rebuild_needed = 1;
    spin_state.last_a = spin_state.bead_a, spin_state.last_b = spin_state.bead_b;
    fourd_object_loaded = 0;
    // Without graphics the plane is placed at once, so that spin_knot can follow directly.
    if (!graphics_enabled) position_spin_plane();
}

void begin_spin_plane_drag(int, int) {
    if (knot.bead_count == 0) return;
    if (fourd_services.set_backface_culling) fourd_services.set_backface_culling(0);
    fourd_object_loaded = 0;
    spin_state.rebuild_needed = 1;
}

// Returns 0 only for bead numbers out of range. Beads in the wrong order return 1 with active left
// at 0, so callers must look at active to learn whether there is a twist.
int setup_twist_spinning() {
    if (params.Debug) print_text(" * Twist spinning * ");
    twist.active = 0;
    int n = knot.bead_count;
    if (params.tsba < 0 || params.tsba >= n || params.tsbb < 0 || params.tsbb >= n) {
        report_format("!tsba and tsbb must be bead numbers from 0 to %d.", n - 1);
        return 0;
    }
    if (params.tsba >= params.tsbb) {
        report_message("!Bad order for tsba and tsbb.  You'll get ordinary spinning.");
        return 1;
    }
    twist.multiplier = params.tsn;
    const Vec3& P = knot.bead_positions[params.tsba];
    const Vec3& Q = knot.bead_positions[params.tsbb];
    Vec3 M, D, du, perp;
    midpoint(&M, &P, &Q);
    subtract_vectors(&D, &P, &M);
    twist.centre = frame_coordinates(M);
    // D is a direction, so it is resolved on the axes without subtracting the origin, unlike the
    // centre above.
    to_basis_coordinates(&du, &D, &spin_frame.e0, &spin_frame.e1, &spin_frame.e2);
    unit_vector(&twist.u, &du);
    // The choice of perpendicular does not matter, since turning about u gives the same result for
    // each pair t1, t2 that completes it.
    perpendicular_vector(&perp, &twist.u);
    unit_vector(&twist.t1, &perp);
    cross_product(&twist.t2, &twist.u, &twist.t1);
    twist.active = 1;
    return 1;
}

// p turned by phi x tsn about the chord's axis u through its centre.
Vec3 twist_point(const Vec3& p, double phi) {
    double s = std::sin(phi * twist.multiplier), c = std::cos(phi * twist.multiplier);
    Vec3 r;
    subtract_vectors(&r, &p, &twist.centre);
    double x1 = dot_product(&twist.t1, &r), x2 = dot_product(&twist.t2, &r), x3 = dot_product(&twist.u, &r);
    // Only the parts along t1 and t2 turn, while the part along u is kept: with multiplier 1 and
    // phi = pi/2, (1, 0) becomes (0, 1).
    double k1 = c * x1 - s * x2, k2 = s * x1 + c * x2;
    Vec3 out;
    set_vector(&out, twist.centre.x + k1 * twist.t1.x + k2 * twist.t2.x + x3 * twist.u.x,
               twist.centre.y + k1 * twist.t1.y + k2 * twist.t2.y + x3 * twist.u.y,
               twist.centre.z + k1 * twist.t1.z + k2 * twist.t2.z + x3 * twist.u.z);
    return out;
}

int spin_knot() {
    // A loaded surface that must be rebuilt is rebuilt from the knot, so it stops being the loaded one.
    if (fourd_object_loaded && spin_state.rebuild_needed) fourd_object_loaded = 0;
    const bool loaded = fourd_object_loaded != 0;
    int edges = 0;
    // The refusals in this block come before the mode and the array are touched, so a refused spin
    // leaves the previous surface in place.
    if (!loaded) {
        if (knot.component_count != 1) {
            report_message("!Spinning only implemented for proper knots.");
            return 0;
        }
        if (params.p4dss < 1) {
            report_message("!4dss must be at least 1.");
            return 0;
        }
        edges = arc_edge_count();
        if (edges < 0) {
            report_format("!the arc from bead %d does not reach bead %d along the knot.", spin_state.start_bead,
                          spin_state.end_bead);
            return 0;
        }
        if (params.tsn != 0 && (params.tsba < 0 || params.tsba >= knot.bead_count || params.tsbb < 0 ||
                                params.tsbb >= knot.bead_count)) {
            report_format("!tsba and tsbb must be bead numbers from 0 to %d.", knot.bead_count - 1);
            return 0;
        }
        if (!spin_state.plane_positioned)
            report_message("!Spin plane not positioned! \n         Results are unpredictable.");
    }
    spin_state.spin_mode = 2;
    // The matrix, style and projection mode must be settled before the axis ends and records below
    // are projected with them.
    build_view_matrix_4d();
    update_surface_colour_mode();
    apply_changed_projection_mode();
    if (!loaded) {
        // Room is made for the whole knot although the arc may be shorter, so choosing other plane
        // beads needs no new memory. 100 steps and 50 beads need 5000 records.
        long long needed = static_cast<long long>(params.p4dss) * knot.bead_count;
        if (knot.bead_count != last_inputs.beads || params.p4dss != last_inputs.steps || !spin_surface.records ||
            spin_surface.capacity < needed) {
            // The old records are freed first because they are about to be rebuilt anyway; large
            // old and new arrays then need not fit in memory together.
            delete[] spin_surface.records;
            spin_surface.records = nullptr;
            spin_surface.count = spin_surface.capacity = 0;
            last_inputs.beads = knot.bead_count;
            last_inputs.steps = params.p4dss;
            spin_state.rebuild_needed = 1;
            if (params.Debug) print_text("Getting memory for SpinSegment4ds.\n");
            // The capacity is an int, so a larger product is refused before it is narrowed.
            if (needed > 0x7fffffff || !reserve_spin_records(needed)) {
                report_message("!Can't get memory for SpinSegment4ds.");
                spin_state.spun_ready = 0;
                last_inputs.beads = last_inputs.steps = -1;
                return 0;
            }
            if (params.Debug)
                print_format("Got %d segments (%ld bytes).\n", spin_surface.capacity,
                             static_cast<long>(sizeof(SpinSegment4ds) * spin_surface.capacity));
        }
    }
    update_axis_ends_4d();
    record_colour = 0;
    // This compares the plane, twist and style but not the beads. Code that moves beads without
    // moving the plane has to set rebuild_needed itself.
    if (!loaded && (!equal_vectors(&spin_frame.origin, &last_inputs.origin) ||
                    !equal_vectors(&spin_frame.e2, &last_inputs.e2) || params.tsn != last_inputs.tsn ||
                    surface_colour_mode != last_inputs.colour_mode))
        spin_state.rebuild_needed = 1;
    // A rebuild projects each record as it is appended, so it needs no second pass.
    if (spin_state.rebuild_needed) rebuild_spun_surface(edges);
    else reproject_spun_surface();
    knot_drawing_mode = kDrawing4D;
    spin_state.suspension_ready = 0;
    spin_state.spun_ready = 1;
    params.dirty = 1;
    special("-labels");
    if (graphics_enabled && surface_colour_mode == 0 && fourd_services.set_backface_culling)
        fourd_services.set_backface_culling(1);
    return 1;
}

// Depth colouring (styles above 9): hue 4dhue + 4dhmult (w0 + w1 + w2 + w3), or the curve map's
// hue of w0; with 4dvalue the brightness is full within 4dv0 of 4dvdepth and fades over 4dv1.
void reproject_spun_surface() {
    SpinSegment4ds* r = spin_surface.records;
    const int n = spin_surface.count;
    const Project4DWithDepth project = project_4d_point_w;
    // Styles up to 9 keep the colours given at build time, so only positions and normals change
    // and the depth is thrown away.
    if (surface_colour_mode <= 9) {
        for (int i = 0; i < n; i++, r++) {
            double w;
            for (int k = 0; k < 4; k++)
                project(r->projected[k], &w, r->corners[k][0], r->corners[k][1], r->corners[k][2], r->corners[k][3]);
            record_normals(r);
        }
        return;
    }
    for (int i = 0; i < n; i++, r++) {
        double w[4];
        for (int k = 0; k < 4; k++)
            project(r->projected[k], &w[k], r->corners[k][0], r->corners[k][1], r->corners[k][2], r->corners[k][3]);
        record_normals(r);
        // Under the curve map the brightness is full and the active byte is left as it was.
        if (curve_colour_map.on) {
            r->colour = hsv_colour(curve_hue(w[0]), params.p4dsat, 1);
            continue;
        }
        double v = 1.0;
        if (params.p4dvalue) {
            double g = std::fabs(w[0] - params.p4dvdepth);
            // With 4dvdepth 0, 4dv0 1 and 4dv1 4, a first corner at depth 3 has g = 3 and v = 1 -
            // 2/4 = 0.5; beyond a distance of 5 the value is 0.
            if (g < params.p4dv0) v = 1.0;
            else if (g - params.p4dv0 <= params.p4dv1) v = 1.0 - (g - params.p4dv0) / params.p4dv1;
            else v = 0.0;
        }
        r->colour = hsv_colour(params.p4dhue + params.p4dhmult * (w[0] + w[1] + w[2] + w[3]), params.p4dsat, v);
        // Records darker than 0.1 are hidden. This is the byte the latitude commands write, so in
        // these styles a new projection replaces their choice.
        r->active = v >= 0.1 ? 1 : 0;
    }
}

void suspend_knot() {
    // The mode is set even without graphics, where nothing is built.
    spin_state.spin_mode = 1;
    if (!graphics_enabled) return;
    build_view_matrix_4d();
    apply_changed_projection_mode();
    int n = knot.bead_count;
    if (n != suspension_beads || !suspension) {
        delete[] suspension;
        suspension = nullptr;
        suspension_beads = n;
        // At least one element is allocated, so a null pointer means failure and not an empty
        // knot.
        suspension = new (std::nothrow) Segment4ds[n > 0 ? n : 1]();
        if (!suspension) {
            report_message("Can't get memory for Segment4ds.");
            spin_state.suspension_ready = 0;
            suspension_beads = -1;
            return;
        }
    }
    double e[3];
    Vec3 pole_up, pole_down;
    // The poles lie at distance p4dw on either side of the knot's own space w = 0.
    project_4d_point(e, 0, 0, 0, params.p4dw);
    set_vector(&pole_up, e[0], e[1], e[2]);
    project_4d_point(e, 0, 0, 0, -params.p4dw);
    set_vector(&pole_down, e[0], e[1], e[2]);
    update_axis_ends_4d();
    // Edges join consecutive bead numbers, so the last bead of one component meets the next's first.
    for (int i = 0; i < n; i++) {
        Segment4ds& s = suspension[i];
        const Vec3& b0 = knot.bead_positions[i];
        const Vec3& b1 = knot.bead_positions[(i + 1) % n];
        project_4d_point(e, b0.x, b0.y, b0.z, 0);
        set_vector(&s.p, e[0], e[1], e[2]);
        project_4d_point(e, b1.x, b1.y, b1.z, 0);
        set_vector(&s.q, e[0], e[1], e[2]);
        triangle_normal(&s.upper_normal, &s.p, &s.q, &pole_up);
        // The lower triangle takes the edge in the opposite direction, the same order as t3 in
        // draw_suspension, so its normal fits its winding.
        triangle_normal(&s.lower_normal, &s.q, &s.p, &pole_down);
        // The back faces are the same triangles wound the other way, which keeps both sides
        // visible while culling is on.
        negate_vector(&s.upper_back, &s.upper_normal);
        negate_vector(&s.lower_back, &s.lower_normal);
    }
    knot_drawing_mode = kDrawing4D;
    spin_state.suspension_ready = 1;
    spin_state.spun_ready = 0;
    params.dirty = 1;
    if (surface_colour_mode == 0 && fourd_services.set_backface_culling) fourd_services.set_backface_culling(1);
}

void draw_suspension() {
    // A changed bead count makes the stored edges stale, so they are rebuilt first; that can fail,
    // hence the second test.
    if (!spin_state.suspension_ready || knot.bead_count != suspension_beads) suspend_knot();
    if (!spin_state.suspension_ready || !suspension) return;
    double e[3];
    Vec3 up, down;
    // The segments do not hold the poles, so these are projected again and must use the same view
    // as the stored edge points.
    project_4d_point(e, 0, 0, 0, params.p4dw);
    set_vector(&up, e[0], e[1], e[2]);
    project_4d_point(e, 0, 0, 0, -params.p4dw);
    set_vector(&down, e[0], e[1], e[2]);
    for (int i = 0; i < suspension_beads; i++) {
        const Segment4ds& s = suspension[i];
        const Vec3* t1[3] = {&s.p, &s.q, &up};
        const Vec3* t2[3] = {&s.q, &s.p, &up};
        const Vec3* t3[3] = {&s.q, &s.p, &down};
        const Vec3* t4[3] = {&s.p, &s.q, &down};
        hook_polygon(s.upper_normal, t1, 3);
        hook_polygon(s.upper_back, t2, 3);
        hook_polygon(s.lower_normal, t3, 3);
        hook_polygon(s.lower_back, t4, 3);
    }
}

void start_twist_check(int count, double seconds) {
    if (!graphics_enabled) {
        report_message("!tscheck turns the beads in the view window, and there is none");
        return;
    }
    if (knot.component_count == 0) {
        print_text("Nothing to twist spin check!\n");
        return;
    }
    // A check still running gives its beads back before the new one saves them.
    for (int i = twist.first; i < twist.last && i < knot.bead_count; i++)
        knot.bead_positions[i] = knot.saved_bead_positions[i];
    // Emptying the range before the setup means that a refused start leaves no beads to put back
    // later.
    twist.first = twist.last = 0;
    twist.duration = count >= 1 && seconds > 0 ? seconds : 2.0;
    if (!setup_twist_spinning()) return;
    twist.first = params.tsba;
    // Without an active twist the range is empty, and the callback then runs out its time without
    // moving a bead. The first bead lies on the axis and stays put.
    twist.last = twist.active ? params.tsbb : params.tsba;
    // The copies must be made before the callback is installed, since each step computes from them
    // and the end restores them.
    for (int i = twist.first; i < twist.last; i++) knot.saved_bead_positions[i] = knot.bead_positions[i];
    twist.start_time = elapsed_seconds();
    if (fourd_services.set_idle_callback) fourd_services.set_idle_callback(twist_check_step);
    print_text("\n\n *** Twisting ... (wait until done)\n\n");
}

static void twist_check_step() {
    // One full turn takes duration seconds: with 2 seconds, t is pi/2 after half a second, and the
    // beads have turned by tsn times that.
    double t = (elapsed_seconds() - twist.start_time) * 2 * M_PI / twist.duration;
    // A knot cut shorter meanwhile ends the check: only the beads it still has are put back.
    int last = twist.last < knot.bead_count ? twist.last : knot.bead_count;
    if (t > 2 * M_PI || last < twist.last) {
        for (int i = twist.first; i < last; i++) knot.bead_positions[i] = knot.saved_bead_positions[i];
        // The empty range tells a later start that nothing is left to restore.
        twist.first = twist.last = 0;
        if (fourd_services.set_idle_callback) fourd_services.set_idle_callback(nullptr);
        print_text("\n *** Done twisting!\n\n");
    } else {
        for (int i = twist.first; i < last; i++) {
            // Each step starts from the saved position with the total angle, so errors do not add
            // up. The spin frame must stay as it was at setup, because the twist centre and axis
            // are held in its coordinates.
            Vec3 q = twist_point(frame_coordinates(knot.saved_bead_positions[i]), t), p;
            from_basis_coordinates(&p, &q, &spin_frame.e0, &spin_frame.e1, &spin_frame.e2);
            add_vector(&knot.bead_positions[i], &spin_frame.origin, &p);
        }
    }
    params.dirty = 1;
    if (fourd_services.redisplay_view_window) fourd_services.redisplay_view_window();
}
