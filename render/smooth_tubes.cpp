// The path emitter of smooth tubes: each path point becomes a ring of nsegments points around the
// path, with a frame carried forward by projection from the previous ring, and consecutive rings
// are joined by quadrilaterals sent through the draw hooks only, so the same faces feed the
// screen and every file writer. Owns the ring storage and the cosine/sine tables.
#include "render/smooth_tubes.h"

#include <cmath>
#include <cstdlib>

#include "core/dates.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "render/cones.h"
#include "render/draw_hooks.h"
#include "render/draw_knot.h"
#include "render/tube_settings.h"

Vec3* ring_points = nullptr;
Vec3* ring_prev_points = nullptr;
Vec3* ring_normals = nullptr;
Vec3* ring_prev_normals = nullptr;
Vec3* ring_cap_points = nullptr;
Vec3* ring_work_points = nullptr;
double* ring_cos = nullptr;
double* ring_sin = nullptr;
Vec3 face_vertices[4];
Vec3 face_normals[4];
double tube_radius = 0.9;
double cached_nsegments = -1, cached_ncurve = -1;

static int cached_nseg = -1, cached_ncur = -1;
static int max_nseg_calls = 0;

// Path-emitter state: one path at a time.
static struct {
    int start_pending;
    Vec3 last, first;
    Vec3 first_centre, n0, b0;
    Vec3 n, b;
    int first_segment;
    int twisting;
    double twist_angle, twist_step;
} path;

// Curvature-frame state.
static struct {
    int points_left;
    int priming;
    Vec3 last, second_last;
} fancy;

void initialize_cos_sin_cyl() {
    int n = params.nsegments;
    if (n <= 0 || !ring_cos) return;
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

void set_max_par_nseg(int n) {
    if (n < 3) {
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

void set_max_par_ncur(int n) {
    if (n < 1) return;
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
    if (ncur < 2) ncur = 1;
    int nseg = params.nsegments < tube_limits.around ? params.nsegments : tube_limits.around;
    if (nseg < 3) nseg = 2;
    cached_ncur = ncur;
    cached_nseg = nseg;
    cached_ncurve = ncur;
    cached_nsegments = nseg;
    params.nsegments = nseg;
    params.ncurve = ncur;
    initialize_cos_sin_cyl();
}

void set_path_start(int flag) { path.start_pending = flag; }

bool path_has_ring() { return !path.start_pending && !path.first_segment; }

void set_local_par_radius_cylinder() {
    tube_radius = params.vcn == 0 ? params.sradius
                                  : params.sradius * (1.0 + params.vcA * std::cos(params.vcphi + params.vcn * params.HVB));
}

void emit_face_through_hooks() {
    draw_hooks.begin_quads();
    for (int c = 0; c < 4; c++) {
        draw_hooks.normal(&face_normals[c].x);
        draw_hooks.vertex(&face_vertices[c].x);
    }
    draw_hooks.end_quads();
    params.par_Npoly++;
}

// Faces between the previous ring (indices shifted by offset) and the current ring.
static void emit_band(const Vec3* cur, const Vec3* cur_n, int offset) {
    int n = params.nsegments;
    for (int i = 0; i < n; i++) {
        int j = (i + 1) % n, u = (i + offset) % n, w = (u + 1) % n;
        face_vertices[0] = ring_prev_points[u];
        face_normals[0] = ring_prev_normals[u];
        face_vertices[1] = ring_prev_points[w];
        face_normals[1] = ring_prev_normals[w];
        face_vertices[2] = cur[j];
        face_normals[2] = cur_n[j];
        face_vertices[3] = cur[i];
        face_normals[3] = cur_n[i];
        emit_face_through_hooks();
    }
}

static void copy_ring_to_previous() {
    int n = params.nsegments;
    for (int i = 0; i <= n && i <= tube_limits.around; i++) {
        ring_prev_points[i] = ring_points[i];
        ring_prev_normals[i] = ring_normals[i];
    }
}

static void null_step(const char* what) {
    if (!params.PanicAllow) return;
    report_assertion_failure(what, __LINE__, "stuff");
    graphics_panic();
}

void drawStripLegacy(const Vec3* p) {
    if (path.start_pending) {
        path.start_pending = 0;
        path.last = *p;
        path.first = *p;
        path.first_segment = 1;
        path.twisting = params.twist != 0;
        if (path.twisting) {
            path.twist_angle = 0;
            path.twist_step = 2.0 * M_PI / params.nsegments;
        }
        return;
    }
    set_local_par_radius_cylinder();
    Vec3 d, t;
    subtract_vectors(&d, p, &path.last);
    double len = vector_length(&d);
    if (len == 0) {
        null_step("Null vector along path.");
        return;
    }
    mult_vector(&t, &d, 1.0 / len);
    Vec3 n, b;
    if (path.first_segment) {
        Vec3 perp;
        perpendicular_vector(&perp, &t);
        n = perp;
        normalize_vector(&n, &perp);
        cross_product(&b, &n, &t);
        path.n0 = n;
        path.b0 = b;
        path.first_centre = *p;
    } else {
        Vec3 tb;
        cross_product(&tb, &t, &path.b);
        n = tb;
        normalize_vector(&n, &tb);
        cross_product(&b, &n, &t);
    }
    double a = path.twist_angle;
    path.twist_angle += params.twist / 1000.0;
    int segs = params.nsegments;
    for (int i = 0; i < segs; i++) {
        double c, s;
        if (path.twisting) {
            c = std::cos(a);
            s = std::sin(a);
            a += path.twist_step;
        } else {
            c = ring_cos[i];
            s = ring_sin[i];
        }
        Vec3 dir = {n.x * c + b.x * s, n.y * c + b.y * s, n.z * c + b.z * s};
        ring_normals[i] = dir;
        normalize_vector(&ring_normals[i], &dir);
        ring_points[i] = {p->x + tube_radius * dir.x, p->y + tube_radius * dir.y, p->z + tube_radius * dir.z};
    }
    if (path.first_segment) path.first_segment = 0;
    else emit_band(ring_points, ring_normals, 0);
    copy_ring_to_previous();
    path.last = *p;
    path.n = n;
    path.b = b;
    params.HVB += params.HVC;
}

// The cubic Bezier arc of a corner: from M1, the midpoint of the incoming edge, towards M2, the
// midpoint of the outgoing one, with control points K = b C + (1 - b) M (b = bezcpp). M2 itself is
// the next corner's first point, so ncurve points are emitted for t = 0, 1/ncurve, ...
static void emit_corner_points(const Vec3* c, const Vec3* prev, const Vec3* next, void (*emit)(const Vec3*)) {
    double bz = params.bezcpp;
    Vec3 m1, m2, k1, k2;
    midpoint(&m1, prev, c);
    midpoint(&m2, c, next);
    interpolate_vectors(&k1, &m1, c, bz);
    interpolate_vectors(&k2, &m2, c, bz);
    int n = params.ncurve;
    double dt = 1.0 / n, t = 0;
    // Written relative to M1 (the weights sum to 1), so coincident beads give exactly coincident
    // points, which the emitter drops, instead of rounding noise that would orient a ring.
    Vec3 a, b, e;
    subtract_vectors(&a, &k1, &m1);
    subtract_vectors(&b, &k2, &m1);
    subtract_vectors(&e, &m2, &m1);
    for (int i = 0; i < n; i++) {
        double u = 1 - t, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
        Vec3 q = {m1.x + w1 * a.x + w2 * b.x + w3 * e.x, m1.y + w1 * a.y + w2 * b.y + w3 * e.y,
                  m1.z + w1 * a.z + w2 * b.z + w3 * e.z};
        emit(&q);
        t += dt;
    }
}

void draw_rounded_corner(const Vec3* c, const Vec3* prev, const Vec3* next) {
    emit_corner_points(c, prev, next, drawStripLegacy);
}

// The closing twist: the angle between the closing ring's seam point and the last ring's matched
// point, spread over the component's path points (thousandths of a radian per point); the sign
// follows the handedness of the turn about the closing segment.
static void compute_best_twist(int k) {
    Vec3 a, b, c, t;
    subtract_vectors(&t, &ring_points[0], &path.first_centre);
    a = t;
    normalize_vector(&a, &t);
    subtract_vectors(&t, &ring_prev_points[k], &path.last);
    b = t;
    normalize_vector(&b, &t);
    subtract_vectors(&c, &path.first_centre, &path.last);
    Vec3 axb;
    cross_product(&axb, &a, &b);
    double s = dot_product(&axb, &c);
    int beads = 0;
    if (drawing_component >= 0 && drawing_component < knot.component_count)
        beads = component_bead_count(drawing_component);
    int points = params.ncurve * beads;
    if (points == 0) return;
    double cosine = dot_product(&a, &b);
    // Rounding can push the cosine of parallel unit vectors past 1.
    if (cosine > 1) cosine = 1;
    if (cosine < -1) cosine = -1;
    double angle = std::acos(cosine) * 1000.0 / points;
    params.best_twist = angle;
    params.test_twist = s < 0 ? angle : -angle;
}

void closeup_fast_draw_curved_cylinder() {
    // A path whose points all coincided built no first ring: there is nothing to close onto, and
    // the ring buffers still hold the previous component's rings.
    if (!path_has_ring()) return;
    Vec3 first = path.first;
    drawStripLegacy(&first);
    set_local_par_radius_cylinder();
    int n = params.nsegments;
    for (int i = 0; i < n; i++) {
        const Vec3& n0 = path.n0;
        const Vec3& b0 = path.b0;
        Vec3 dir = {n0.x * ring_cos[i] + b0.x * ring_sin[i], n0.y * ring_cos[i] + b0.y * ring_sin[i],
                    n0.z * ring_cos[i] + b0.z * ring_sin[i]};
        ring_normals[i] = dir;
        normalize_vector(&ring_normals[i], &dir);
        const Vec3& c = path.first_centre;
        ring_points[i] = {c.x + tube_radius * dir.x, c.y + tube_radius * dir.y, c.z + tube_radius * dir.z};
    }
    int k = 0;
    if (params.match == 0 && n > 1) {
        double best = distance_squared(&ring_prev_points[0], &ring_points[0]);
        for (int j = 1; j < n; j++) {
            double d = distance_squared(&ring_prev_points[j], &ring_points[0]);
            if (d < best) {
                best = d;
                k = j;
            }
        }
    }
    if (params.atw) k = ((params.twalign % n) + n) % n;
    compute_best_twist(k);
    emit_band(ring_points, ring_normals, k);
}

// ---- Curvature-frame tubes ----

void initialize_fancy_drawing(int count) {
    fancy.points_left = count;
    fancy.priming = 3;
    zero_vector(&fancy.last);
    zero_vector(&fancy.second_last);
}

// A zero vector is taken as length 1 unless panics are allowed.
static bool unit_or_panic(Vec3* v, const char* what) {
    double len = vector_length(v);
    if (len == 0) {
        if (params.PanicAllow) {
            null_step(what);
            return false;
        }
        return true;
    }
    mult_vector(v, v, 1.0 / len);
    return true;
}

void frenet_draw_strip(const Vec3* p) {
    bool primed = fancy.priming == 0;
    if (fancy.priming >= 1) {
        fancy.priming--;
        if (fancy.priming != 1) {
            fancy.second_last = fancy.last;
            fancy.last = *p;
            return;
        }
    } else {
        if (fancy.points_left <= 0) return;
        fancy.points_left--;
    }
    Vec3 t, lt, u;
    subtract_vectors(&t, p, &fancy.last);
    subtract_vectors(&lt, &fancy.last, &fancy.second_last);
    if (!unit_or_panic(&t, "Null vector along path (tangent).")) return;
    if (vector_length(&lt) == 0 && params.PanicAllow) {
        print_labelled_vector("   last_loc ", &fancy.last);
        print_labelled_vector("   second_last_loc ", &fancy.second_last);
        print_labelled_vector("   tangent ", &t);
        print_labelled_vector("   last_tangent ", &lt);
    }
    if (!unit_or_panic(&lt, "Null vector along path (last_tangent).")) return;
    subtract_vectors(&u, &t, &lt);
    if (!unit_or_panic(&u, "Null vector along path (u).")) return;
    Vec3 b, bt;
    cross_product(&bt, &t, &u);
    b = bt;
    normalize_vector(&b, &bt);
    cross_product(&u, &b, &t);
    fancy.second_last = fancy.last;
    fancy.last = *p;
    int n = params.nsegments;
    for (int i = 0; i < n; i++) {
        Vec3 dir = {u.x * ring_cos[i] + b.x * ring_sin[i], u.y * ring_cos[i] + b.y * ring_sin[i],
                    u.z * ring_cos[i] + b.z * ring_sin[i]};
        ring_normals[i] = dir;
        normalize_vector(&ring_normals[i], &dir);
        ring_points[i] = {p->x + params.sradius * dir.x, p->y + params.sradius * dir.y, p->z + params.sradius * dir.z};
    }
    if (primed) emit_band(ring_points, ring_normals, 0);
    copy_ring_to_previous();
}

void frenet_draw_curved_cylinder(const Vec3* c, const Vec3* prev, const Vec3* next) {
    emit_corner_points(c, prev, next, frenet_draw_strip);
}

// Per-component style letters are drawn by their own module once it exists; until then the whole
// knot is drawn in the common style.
void draw_knot_by_component() { draw_knot(); }
