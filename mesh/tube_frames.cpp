// Path frames and rings of smooth tubes, computed into arrays. Nothing here calls GL or the draw
// hooks, so the same frames serve the screen, the file writers and the builders of other tube-like
// geometry, and the rings can be computed (and tested) without a display.
#include "mesh/tube_frames.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "core/parallel.h"
#include "core/interrupt_check.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "mesh/radius_program.h"

static void path_frame_begin(PathFrame* f) { f->start_pending = 1; }

// Ring point i of a frame (n, b) at angle (c, s): direction n c + b s, normal its unit vector. The
// frame is orthonormal (or zero where the path degenerates), so the direction is already unit to
// rounding and zero stays zero: no square root is needed.
static inline void ring_point(const Vec3* centre, const Vec3* n, const Vec3* b, double c, double s, double radius,
                              Vec3* point, Vec3* normal) {
    Vec3 dir = {n->x * c + b->x * s, n->y * c + b->y * s, n->z * c + b->z * s};
    *normal = dir;
    *point = {centre->x + radius * dir.x, centre->y + radius * dir.y, centre->z + radius * dir.z};
}

// The unit tangent of the step from last to p; false (the point is dropped) when the step has no
// length. It depends on the two points alone, so a path's tangents can be made ahead of its frames.
static inline bool path_tangent(const Vec3* last, const Vec3* p, Vec3* t) {
    Vec3 d = {p->x - last->x, p->y - last->y, p->z - last->z};
    double len = vector_length(&d);
    if (len == 0) return false;
    *t = {d.x / len, d.y / len, d.z / len};
    return true;
}

static PathStepResult path_frame_turn(PathFrame* f, const Vec3* p, const Vec3* tangent, double twist, Vec3* ring_n,
                                      Vec3* ring_b);

// The frame step without the ring: the ring's axes (n, b turned by the running twist) for the
// caller to place the points on.
static PathStepResult path_frame_advance(PathFrame* f, const Vec3* p, double twist, Vec3* ring_n, Vec3* ring_b) {
    if (f->start_pending) {
        f->start_pending = 0;
        f->last = *p;
        f->first = *p;
        f->first_segment = 1;
        f->twisting = twist != 0;
        f->twist_angle = 0;
        return PATH_STARTED;
    }
    Vec3 t;
    if (!path_tangent(&f->last, p, &t)) return PATH_POINT_DROPPED;
    return path_frame_turn(f, p, &t, twist, ring_n, ring_b);
}

// The ring axes of a frame (n, b) turned by the angle a.
static inline void twisted_axes(const Vec3& n, const Vec3& b, double a, Vec3* ring_n, Vec3* ring_b) {
    double ca = std::cos(a), sa = std::sin(a);
    *ring_n = {n.x * ca + b.x * sa, n.y * ca + b.y * sa, n.z * ca + b.z * sa};
    *ring_b = {b.x * ca - n.x * sa, b.y * ca - n.y * sa, b.z * ca - n.z * sa};
}

// The frame at p from its unit tangent t (see path_tangent), before any twist: the one step of the
// frame chain that depends on the frame before. True for the path's first ring.
static inline bool path_frame_carry(PathFrame* f, const Vec3* p, const Vec3& t) {
    Vec3 n, b, raw;
    bool first = f->first_segment != 0;
    if (first) {
        perpendicular_vector(&raw, &t);
    } else {
        cross_product(&raw, &t, &f->b);
    }
    // A zero vector stays as it is, so a degenerate frame gives flat faces, never a failure.
    n = raw;
    normalize_vector(&n, &raw);
    cross_product(&b, &n, &t);
    if (first) {
        f->n0 = n;
        f->b0 = b;
        f->first_centre = *p;
    }
    f->first_segment = 0;
    f->last = *p;
    f->n = n;
    f->b = b;
    return first;
}

// The frame at p from its unit tangent, and the ring's axes turned by the running twist.
static PathStepResult path_frame_turn(PathFrame* f, const Vec3* p, const Vec3* tangent, double twist, Vec3* ring_n,
                                      Vec3* ring_b) {
    const bool first = path_frame_carry(f, p, *tangent);
    if (f->twisting) {
        // Point i at angle a + i 2 pi / nseg: the frame turned by a once, then the table angles.
        double a = f->twist_angle;
        f->twist_angle += twist / 1000.0;
        twisted_axes(f->n, f->b, a, ring_n, ring_b);
    } else {
        *ring_n = f->n;
        *ring_b = f->b;
    }
    return first ? PATH_FIRST_RING : PATH_RING;
}

PathStepResult path_frame_step(PathFrame* f, const Vec3* p, double radius, double twist, int nseg,
                               const double* cos_table, const double* sin_table, Vec3* points, Vec3* normals) {
    Vec3 n, b;
    PathStepResult res = path_frame_advance(f, p, twist, &n, &b);
    if (res == PATH_STARTED || res == PATH_POINT_DROPPED) return res;
    for (int i = 0; i < nseg; i++) ring_point(p, &n, &b, cos_table[i], sin_table[i], radius, &points[i], &normals[i]);
    return res;
}

void bezier_corner_points(const Vec3* c, const Vec3* prev, const Vec3* next, int ncurve, double bezcpp, Vec3* out) {
    Vec3 m1, m2, k1, k2;
    midpoint(&m1, prev, c);
    midpoint(&m2, c, next);
    interpolate_vectors(&k1, &m1, c, bezcpp);
    interpolate_vectors(&k2, &m2, c, bezcpp);
    Vec3 a, b, e;
    subtract_vectors(&a, &k1, &m1);
    subtract_vectors(&b, &k2, &m1);
    subtract_vectors(&e, &m2, &m1);
    double dt = 1.0 / ncurve, t = 0;
    for (int i = 0; i < ncurve; i++) {
        // (1-t)^3 M1 + 3t(1-t)^2 K1 + 3t^2(1-t) K2 + t^3 M2, the weights summing to 1.
        double u = 1 - t, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
        out[i] = {m1.x + w1 * a.x + w2 * b.x + w3 * e.x, m1.y + w1 * a.y + w2 * b.y + w3 * e.y,
                  m1.z + w1 * a.z + w2 * b.z + w3 * e.z};
        t += dt;
    }
}

void path_closing_ring(const PathFrame* f, double radius, int nseg, const double* cos_table, const double* sin_table,
                       Vec3* points, Vec3* normals) {
    for (int i = 0; i < nseg; i++)
        ring_point(&f->first_centre, &f->n0, &f->b0, cos_table[i], sin_table[i], radius, &points[i], &normals[i]);
}

int seam_offset(const Vec3* last_ring, const Vec3* closing_point0, int nseg, int match, int atw, int twalign) {
    int k = 0;
    if (match == 0 && nseg > 1) {
        double best = distance_squared(&last_ring[0], closing_point0);
        for (int j = 1; j < nseg; j++) {
            double d = distance_squared(&last_ring[j], closing_point0);
            if (d < best) {
                best = d;
                k = j;
            }
        }
    }
    // A seam offset outside the ring would index past it.
    if (atw && nseg > 0) k = ((twalign % nseg) + nseg) % nseg;
    return k;
}

// The step left at the seam is the rotation, about the closing segment c = first centre - last
// point, that takes the matched point of the last ring onto the closing ring's point 0. With
// a = unit(closing point 0 - first centre) and b the matched point's direction from the last
// point, both taken in the plane of the closing ring (perpendicular to c; the last ring's own plane
// is tilted by the path's turn, which would count as twist), the angle is acos(a . b) and its
// sense the sign of s = (a x b) . c. Increasing `twist` turns every later ring from N towards B,
// that is against c, so the twist that removes a step with s > 0 is positive. Spread over the
// component's path points, in thousandths of a radian.
bool closing_twist(const PathFrame* f, const Vec3* closing_point0, const Vec3* matched_point, int path_points,
                   double* best, double* test) {
    if (path_points == 0) return false;
    Vec3 a, b, c, t, u, axb;
    subtract_vectors(&t, closing_point0, &f->first_centre);
    a = t;
    normalize_vector(&a, &t);
    subtract_vectors(&c, &f->first_centre, &f->last);
    u = c;
    normalize_vector(&u, &c);
    subtract_vectors(&t, matched_point, &f->last);
    double along = dot_product(&t, &u);
    t = {t.x - along * u.x, t.y - along * u.y, t.z - along * u.z};
    b = t;
    normalize_vector(&b, &t);
    cross_product(&axb, &a, &b);
    double s = dot_product(&axb, &c);
    double cosine = dot_product(&a, &b);
    // Rounding can push the cosine of parallel unit vectors past 1, where acos has no value.
    if (cosine > 1) cosine = 1;
    if (cosine < -1) cosine = -1;
    double angle = std::acos(cosine) * 1000.0 / path_points;
    *best = angle;
    *test = s > 0 ? angle : -angle;
    return true;
}

// ---- Frames kept for the writer ----

// Ring builds that answer the interrupt (TubeRingsAnswerStops).
static int rings_answer_stops = 0;

namespace {

// One accepted path point's ring frame before any twist: its centre and axes.
struct KeptRing {
    Vec3 centre, n, b;
};

// The frame chain of one component's closed path as the twist fix made it, and what it was made
// from: the writer that follows takes it instead of running the chain again. The beads are kept
// and compared, so a knot moved without a notice (a relaxation step) is not served old frames.
struct KeptFrames {
    bool valid = false;
    int start = 0, end = 0, first = 0, last = 0, ncurve = 0;
    double bezcpp = 0;
    std::vector<Vec3> positions;
    std::vector<KeptRing> rings;  // the path's rings, the closing point's last
    std::vector<int> bead;
    int dropped = 0;
    bool closing = false;  // the closing point was fed (the path had rings)
    PathFrame end_frame{};  // the chain after the closing point, untwisted
};
std::vector<KeptFrames> kept_frames;  // by component
int frames_wanted = 0;                 // the scopes open
size_t kept_ring_total = 0;
// The frames of at most this many rings are kept (72 MB); a longer tube is framed again by its
// writer, a window at a time, so that memory stays bounded by the windows.
constexpr size_t kMostKeptRings = size_t(1) << 20;

// The room of dropped frames is kept for the next writer up to this many rings (18 MB): fresh
// room is a page fault per 4 KB on the chain's own thread, which cost the chain half its time.
constexpr size_t kRoomKeptRings = size_t(1) << 18;

void clear_kept(KeptFrames& k) {
    k.valid = false;
    k.positions.clear();
    k.rings.clear();
    k.bead.clear();
}

// The chain of this thread's measure_tube_closing tells how far it is (KeptFramesInFlight).
thread_local std::atomic<int>* framing_progress = nullptr;
thread_local const Vec3** framing_frames = nullptr;
// The chain running on a thread of its own, if any: its kept frames and the chain's room are its
// own until it ends. No command runs inside a writer's interrupt poll (an interrupt file's script
// waits for the loop's end); should anything on another thread reach the kept frames meanwhile,
// it waits for the chain's end first.
std::atomic<const std::atomic<bool>*> flight_ended{nullptr};
void land_frames_in_flight() {
    if (framing_progress) return;  // the chain's own thread
    if (const std::atomic<bool>* ended = flight_ended.load(std::memory_order_acquire))
        while (!ended->load(std::memory_order_acquire)) std::this_thread::yield();
}

void drop_kept_frames() {
    land_frames_in_flight();
    size_t room = 0;
    for (KeptFrames& k : kept_frames) {
        clear_kept(k);
        room += k.rings.capacity();
    }
    if (room > kRoomKeptRings) {
        kept_frames.clear();
        kept_frames.shrink_to_fit();
    }
    kept_ring_total = 0;
}

// The knot's beads or links have changed: frames made from the old knot go.
const bool kept_frames_follow_the_knot = (knot_events.changed_first.join(drop_kept_frames), true);

bool kept_key_matches(const KeptFrames& k, int component, int start, int end, const TubeSettings* s) {
    const ComponentRecord& c = knot.component_table[component];
    const size_t beads = static_cast<size_t>(c.last_bead - c.first_bead + 1);
    return k.valid && c.closed && !s->radius_program && k.start == start && k.end == end && k.first == c.first_bead &&
           k.last == c.last_bead && k.ncurve == s->ncurve && k.bezcpp == s->bezcpp && k.positions.size() == beads &&
           std::memcmp(k.positions.data(), &knot.bead_positions[c.first_bead], beads * sizeof(Vec3)) == 0;
}

// Room for component's frames with their key, or null when they are not wanted or would pass
// the bound.
// The most rings a path's chain can keep: every path point and the closing one.
size_t kept_points_bound(int start, int end, const TubeSettings* s) {
    return static_cast<size_t>(end >= start ? end - start + 1 : 0) * static_cast<size_t>(s->ncurve) + 1;
}

KeptFrames* start_keeping(int component, int start, int end, const TubeSettings* s) {
    if (frames_wanted == 0 || !tube_frames_keeping || component < 0) return nullptr;
    if (kept_frames.size() <= static_cast<size_t>(component)) kept_frames.resize(static_cast<size_t>(component) + 1);
    KeptFrames& k = kept_frames[static_cast<size_t>(component)];
    if (k.valid) kept_ring_total -= k.rings.size();
    clear_kept(k);
    const ComponentRecord& c = knot.component_table[component];
    const size_t points = kept_points_bound(start, end, s);
    if (kept_ring_total + points > kMostKeptRings) return nullptr;
    k.start = start;
    k.end = end;
    k.first = c.first_bead;
    k.last = c.last_bead;
    k.ncurve = s->ncurve;
    k.bezcpp = s->bezcpp;
    k.positions.assign(&knot.bead_positions[c.first_bead], &knot.bead_positions[c.last_bead] + 1);
    k.rings.reserve(points);
    k.bead.reserve(points);
    return &k;
}

// The frames kept for this tube, or null.
const KeptFrames* kept_frames_for(int component, int start, int end, bool close, const TubeSettings* s) {
    land_frames_in_flight();
    if (!close || component < 0 || static_cast<size_t>(component) >= kept_frames.size()) return nullptr;
    const KeptFrames& k = kept_frames[static_cast<size_t>(component)];
    return kept_key_matches(k, component, start, end, s) ? &k : nullptr;
}

// The path points of the beads start..end (ncurve each) and the unit tangent of each point's step
// from the point before it (before the first, from `before'): they do not depend on the frames, so
// a chunk of them is made in one loop whose steps overlap, and the chain after it does only the
// steps that wait for each other. A step of no length has no tangent.
struct PathChunk {
    std::vector<Vec3> points, tangents;
    std::vector<unsigned char> has_tangent;
};

void make_path_chunk(int start, int end, int ncurve, double bezcpp, const Vec3* before, PathChunk* out) {
    const Vec3* p = knot.bead_positions;
    const size_t count = static_cast<size_t>(end - start + 1) * static_cast<size_t>(ncurve);
    out->points.resize(count);
    out->tangents.resize(count);
    out->has_tangent.resize(count);
    for (int j = start; j <= end; j++)
        bezier_corner_points(&p[j], &p[knot.prev_bead[j]], &p[knot.next_bead[j]], ncurve, bezcpp,
                             &out->points[static_cast<size_t>(j - start) * static_cast<size_t>(ncurve)]);
    for (size_t k = 0; k < count; k++) {
        const Vec3* last = k > 0 ? &out->points[k - 1] : before;
        out->has_tangent[k] = last && path_tangent(last, &out->points[k], &out->tangents[k]);
    }
}

// The tube's radius at arc hvb, modulated by vcn waves when asked (a radius program aside).
double modulated_radius(const TubeSettings* s, double hvb) {
    return s->vcn == 0 ? s->radius : s->radius * (1.0 + s->vcA * std::cos(s->vcphi + s->vcn * hvb));
}

}  // namespace

long tube_frames_reused = 0;
int tube_frames_keeping = 1;

KeptTubeFramesScope::KeptTubeFramesScope() { frames_wanted++; }
TubeRingsAnswerStops::TubeRingsAnswerStops() { rings_answer_stops++; }
TubeRingsAnswerStops::~TubeRingsAnswerStops() { rings_answer_stops--; }

bool tube_frames_wanted() { return frames_wanted > 0; }

bool tube_frames_would_keep(int component, int start, int end, const TubeSettings* s) {
    land_frames_in_flight();
    if (frames_wanted == 0 || !tube_frames_keeping || component < 0) return false;
    size_t total = kept_ring_total;
    if (static_cast<size_t>(component) < kept_frames.size() && kept_frames[static_cast<size_t>(component)].valid)
        total -= kept_frames[static_cast<size_t>(component)].rings.size();
    return total + kept_points_bound(start, end, s) <= kMostKeptRings;
}

bool tube_frames_kept(int component, int start, int end, const TubeSettings* s) {
    return kept_frames_for(component, start, end, true, s) != nullptr;
}

// The frames go with the last scope: a writer's command holds them, not the session, and each
// export pays for its own chain as a user's first export of a knot does.
KeptTubeFramesScope::~KeptTubeFramesScope() {
    if (--frames_wanted == 0) drop_kept_frames();
}

namespace {
// The running sums of a ring follow from the marks and the rings after the last mark before it.
constexpr int kKeptRingMark = 64;
static_assert(sizeof(KeptRing) == 3 * sizeof(Vec3), "a kept ring is its centre and two axes");
// measure_tube_closing with the frames kept for the path (null: the chain is run and its frames kept), and with
// marks, the running sums at every kKeptRingMark-th ring appended to it.
bool measure_closing(int component, int start, int end, const TubeSettings* s, double hvc, TubeClosing* out,
                     const KeptFrames* kept, std::vector<double>* marks);
}  // namespace

// The closing ring's points and normals kept beside the frames (the measure's own are its room's).
static void take_closing_ring(KeptTubeRings* t, int nseg) {
    const size_t n = static_cast<size_t>(nseg);
    t->closing_points.assign(t->closing.closing_points, t->closing.closing_points + n);
    t->closing_normals.assign(t->closing.closing_normals, t->closing.closing_normals + n);
}

bool kept_tube_rings(int component, int start, int end, const TubeSettings* s, double hvc, KeptTubeRings* out) {
    const KeptFrames* k = kept_frames_for(component, start, end, true, s);
    if (!k || !k->closing || k->rings.empty()) return false;
    // The closing's running sums and the marks in one pass over the rings, the frames' key
    // checked once: two passes and two checks took half a millisecond before the file's first
    // write.
    out->marks.clear();
    if (!measure_closing(component, start, end, s, hvc, &out->closing, k, &out->marks) || !out->closing.has_closing)
        return false;
    take_closing_ring(out, s->nseg);
    out->nseg = s->nseg;
    out->ring_count = static_cast<int>(k->rings.size());
    out->frames = &k->rings[0].centre;
    out->s = s;
    out->hvc = hvc;
    out->twisting = s->twist != 0;
    tube_frames_reused++;
    return true;
}

void place_kept_tube_rings(const KeptTubeRings& t, int from, int to, Vec3* points, Vec3* normals) {
    const TubeSettings* s = t.s;
    const int nseg = t.nseg;
    const int path_to = std::min(to, t.ring_count);
    if (from < path_to) {
        const int mark = from / kKeptRingMark;
        double angle = t.marks[2 * static_cast<size_t>(mark)], hvb = t.marks[2 * static_cast<size_t>(mark) + 1];
        const double step = s->twist / 1000.0;
        for (int r = mark * kKeptRingMark; r < path_to; r++) {
            if (r >= from) {
                const KeptRing& k = reinterpret_cast<const KeptRing*>(t.frames)[r];
                Vec3 n = k.n, b = k.b;
                if (t.twisting) twisted_axes(k.n, k.b, angle, &n, &b);
                const double radius = modulated_radius(s, hvb);
                Vec3* pts = points + static_cast<size_t>(r - from) * nseg;
                Vec3 unused;
                for (int i = 0; i < nseg; i++)
                    ring_point(&k.centre, &n, &b, s->cos_table[i], s->sin_table[i], radius, &pts[i],
                               normals ? &normals[static_cast<size_t>(r - from) * nseg + i] : &unused);
            }
            if (t.twisting) angle += step;
            hvb += t.hvc;
        }
    }
    if (to > t.ring_count && from <= t.ring_count) {
        const size_t at = static_cast<size_t>(t.ring_count - from) * nseg;
        std::copy(t.closing_points.begin(), t.closing_points.end(), points + at);
        if (normals) std::copy(t.closing_normals.begin(), t.closing_normals.end(), normals + at);
    }
}

// The frame chain of build_rings for a closed tube closed onto its first ring, with the same
// arithmetic in the same order, but only the last ring and the closing ring get points: the seam
// and the closing twist need no other. The path points and their tangents are made ahead, a chunk
// at a time; only the frames follow each other. Inside a KeptTubeFramesScope the frames are kept
// for the writer; kept frames of the same path close the tube without the chain.
bool measure_tube_closing(int component, int start, int end, const TubeSettings* s, double hvc, TubeClosing* out) {
    land_frames_in_flight();
    return measure_closing(component, start, end, s, hvc, out, kept_frames_for(component, start, end, true, s),
                           nullptr);
}

namespace {
bool measure_closing(int component, int start, int end, const TubeSettings* s, double hvc, TubeClosing* out,
                     const KeptFrames* kept, std::vector<double>* marks) {
    const ComponentRecord& c = knot.component_table[component];
    if (!c.closed || s->radius_program || s->nseg < 1) return false;
    static std::vector<Vec3> rings;
    rings.resize(4 * static_cast<size_t>(s->nseg));
    auto radius = [s](double hvb) { return modulated_radius(s, hvb); };
    PathFrame frame = PathFrame();
    double hvb = 0, last_hvb = 0, last_angle = 0, angle = 0;
    const double step = s->twist / 1000.0;
    const bool twisting = s->twist != 0;
    int ring_count = 0;
    bool closes = false;  // the closing point was fed: the path had rings
    Vec3 last_n{0, 0, 0}, last_b{0, 0, 0}, last_centre{0, 0, 0};
    // The running angle and radius step of a ring: the last ring's values are kept.
    auto count_ring = [&] {
        last_hvb = hvb;
        last_angle = angle;
        if (twisting) angle += step;
        ring_count++;
        hvb += hvc;
    };
    if (const KeptFrames* k = kept) {
        // The chain ran over this very path before (the same beads and path settings): its last
        // frame closes the tube as the chain would, and only the running sums are made again
        // (with marks, the sums at every kKeptRingMark-th ring too, as kept_tube_rings gives them).
        // The sums stay in registers here: through count_ring's captures each step waited on a
        // store and a load, three times the adds' own time.
        const size_t rings_kept = k->rings.size();
        double a = angle, h = hvb, last_a = last_angle, last_h = last_hvb;
        for (size_t r = 0; r < rings_kept; r += kKeptRingMark) {
            if (marks) {
                marks->push_back(a);
                marks->push_back(h);
            }
            const size_t stop = std::min(rings_kept, r + kKeptRingMark);
            for (size_t q = r; q < stop; q++) {
                last_h = h;
                last_a = a;
                if (twisting) a += step;
                h += hvc;
            }
        }
        angle = a;
        hvb = h;
        last_angle = last_a;
        last_hvb = last_h;
        ring_count += static_cast<int>(rings_kept);
        if (!k->rings.empty()) {
            last_n = k->rings.back().n;
            last_b = k->rings.back().b;
            last_centre = k->rings.back().centre;
        }
        frame = k->end_frame;
        closes = k->closing;
    } else {
        KeptFrames* keep = start_keeping(component, start, end, s);
        std::atomic<int>* progress = keep ? framing_progress : nullptr;
        if (progress) *framing_frames = &keep->rings.data()->centre;
        path_frame_begin(&frame);
        int dropped = 0;
        bool last_dropped = false;  // the point before was dropped: the frame's last point is another
        // A ring at p whose tangent is t, the bead j's.
        auto accept = [&](const Vec3* p, const Vec3& t, int j) {
            path_frame_carry(&frame, p, t);
            last_n = frame.n;
            last_b = frame.b;
            last_centre = *p;
            count_ring();
            if (keep) {
                keep->rings.push_back(KeptRing{*p, frame.n, frame.b});
                keep->bead.push_back(j);
                if (progress && (ring_count & 255) == 0) progress->store(ring_count, std::memory_order_release);
            }
        };
        auto feed = [&](const Vec3* p, const Vec3* t, bool has_tangent, int j) {
            if (frame.start_pending) {
                Vec3 unused_n, unused_b;
                path_frame_advance(&frame, p, 0, &unused_n, &unused_b);
                last_dropped = false;
                return;
            }
            Vec3 own;
            if (last_dropped) has_tangent = path_tangent(&frame.last, p, &own), t = &own;
            last_dropped = !has_tangent;
            if (!has_tangent) {
                dropped++;
                return;
            }
            accept(p, *t, j);
        };
        static PathChunk chunk;
        constexpr int kPointsPerChunk = 512;
        const int beads_per_chunk = std::max(1, kPointsPerChunk / std::max(1, s->ncurve));
        Vec3 before{0, 0, 0};
        for (int j0 = start; j0 <= end; j0 += beads_per_chunk) {
            const int j1 = std::min(end, j0 + beads_per_chunk - 1);
            make_path_chunk(j0, j1, s->ncurve, s->bezcpp, j0 > start ? &before : nullptr, &chunk);
            const size_t count = chunk.points.size();
            for (size_t k = 0; k < count; k++)
                feed(&chunk.points[k], &chunk.tangents[k], chunk.has_tangent[k] != 0,
                     j0 + static_cast<int>(k / static_cast<size_t>(s->ncurve)));
            if (count > 0) before = chunk.points[count - 1];
        }
        closes = ring_count > 0;
        if (closes) {
            Vec3 first = frame.first, t;
            feed(&first, &t, path_tangent(&frame.last, &first, &t), end);
        }
        if (keep) {
            keep->closing = closes;
            keep->dropped = dropped;
            keep->end_frame = frame;
            keep->valid = true;
            kept_ring_total += keep->rings.size();
        }
    }
    *out = TubeClosing();
    const size_t n = static_cast<size_t>(s->nseg);
    Vec3 *last = &rings[0], *last_normals = &rings[n], *closing = &rings[2 * n], *closing_normals = &rings[3 * n];
    out->last_points = last;
    out->last_normals = last_normals;
    out->closing_points = closing;
    out->closing_normals = closing_normals;
    if (closes) {
        Vec3 axis_n = last_n, axis_b = last_b;
        if (twisting) twisted_axes(last_n, last_b, last_angle, &axis_n, &axis_b);
        const double last_radius = radius(last_hvb);
        for (size_t i = 0; i < n; i++)
            ring_point(&last_centre, &axis_n, &axis_b, s->cos_table[i], s->sin_table[i], last_radius, &last[i],
                       &last_normals[i]);
        path_closing_ring(&frame, radius(hvb), s->nseg, s->cos_table, s->sin_table, closing, closing_normals);
        out->closing_centre = frame.first_centre;
        out->has_closing = 1;
        out->seam = seam_offset(last, &closing[0], s->nseg, s->match, s->atw, s->twalign);
        const int path_points = s->ncurve * (c.last_bead - c.first_bead + 1);
        out->twist_measured =
            closing_twist(&frame, &closing[0], &last[out->seam], path_points, &out->best_twist, &out->test_twist);
    }
    out->ring_count = ring_count;
    out->final_hvb = hvb;
    return true;
}
}  // namespace

// The chain's thread makes the frames while this one makes the running sums of every ring the path
// can give, as kept_tube_rings makes them (the thread reads none of them).
bool KeptFramesInFlight::start(int component, int start, int end, const TubeSettings* s, double hvc) {
    finish();
    closes_ = false;
    const ComponentRecord& c = knot.component_table[component];
    if (!c.closed || s->radius_program || s->nseg < 1 || !tube_frames_would_keep(component, start, end, s)) return false;
    // The writer numbers the points of every ring the path can give with ints.
    if (static_cast<long long>(kept_points_bound(start, end, s)) * s->nseg > INT_MAX) return false;
    bound_ = static_cast<int>(kept_points_bound(start, end, s));
    rings_ = KeptTubeRings();
    rings_.nseg = s->nseg;
    rings_.ring_count = bound_;
    rings_.s = s;
    rings_.hvc = hvc;
    rings_.twisting = s->twist != 0;
    framed_.store(0, std::memory_order_relaxed);
    ended_.store(false, std::memory_order_relaxed);
    flight_ended.store(&ended_, std::memory_order_release);
    chain_ = std::thread(run_chain, this, component, start, end);
    const double step = s->twist / 1000.0;
    double angle = 0, hvb = 0;
    for (int r = 0; r < bound_; r++) {
        if (r % kKeptRingMark == 0) {
            rings_.marks.push_back(angle);
            rings_.marks.push_back(hvb);
        }
        if (rings_.twisting) angle += step;
        hvb += hvc;
    }
    return true;
}

void KeptFramesInFlight::run_chain(KeptFramesInFlight* f, int component, int start, int end) {
    KeptTubeRings& t = f->rings_;
    framing_progress = &f->framed_;
    framing_frames = &t.frames;
    TubeClosing closing;
    const bool measured = measure_tube_closing(component, start, end, t.s, t.hvc, &closing);
    const KeptFrames* k = kept_frames_for(component, start, end, true, t.s);
    framing_progress = nullptr;
    framing_frames = nullptr;
    // Frames kept before this chain began close the tube without it: the chain never saw them.
    if (!t.frames && k && !k->rings.empty()) t.frames = &k->rings[0].centre;
    f->closes_ = measured && k && k->closing && !k->rings.empty() && closing.has_closing && t.frames;
    if (f->closes_) {
        t.closing = closing;
        take_closing_ring(&t, t.nseg);
        // Rings past the chain's are never asked for: only ring_count changes when it ends.
        f->framed_.store(static_cast<int>(k->rings.size()), std::memory_order_release);
    }
    f->ended_.store(true, std::memory_order_release);
}

bool KeptFramesInFlight::wait_for(int to) const {
    // The chain makes some 256 rings in ten microseconds: a maker waits awake, giving its core
    // away between looks.
    for (int looks = 0;; looks++) {
        if (ended_.load(std::memory_order_acquire)) return true;
        if (framed_.load(std::memory_order_acquire) >= to) return false;
        if (looks > 64) std::this_thread::yield();
    }
}

bool KeptFramesInFlight::finish() {
    if (chain_.joinable()) {
        chain_.join();
        flight_ended.store(nullptr, std::memory_order_release);
        if (closes_) {
            rings_.ring_count = framed_.load(std::memory_order_relaxed);
            tube_frames_reused++;
        }
    }
    return closes_;
}

int open_end_section_points(int which, int component, int ncurve, Vec3* out, Vec3* cap_direction) {
    const ComponentRecord& c = knot.component_table[component];
    const Vec3* p = knot.bead_positions;
    int s = ncurve < 4 ? 2 : ncurve / 2;
    double h = 1.0 / s;
    Vec3 m, step, x;
    if (which == 1) {
        midpoint(&m, &p[knot.prev_bead[c.last_bead]], &p[c.last_bead]);
        subtract_vectors(&step, &p[c.last_bead], &m);
        mult_vector(&step, &step, h);
        add_vector(&x, &m, &step);
        *cap_direction = step;
    } else {
        midpoint(&m, &p[knot.next_bead[c.first_bead]], &p[c.first_bead]);
        subtract_vectors(&step, &m, &p[c.first_bead]);
        mult_vector(&step, &step, h);
        subtract_vectors(&x, &p[c.first_bead], &step);
        negate_vector(cap_direction, &step);
    }
    for (int i = 0; i < s; i++) {
        out[i] = x;
        add_vector(&x, &x, &step);
    }
    return s;
}

void tube_settings_from_parameters(TubeSettings* s, const double* cos_table, const double* sin_table) {
    s->nseg = params.nsegments;
    s->ncurve = params.ncurve;
    s->radius = params.sradius;
    s->bezcpp = params.bezcpp;
    s->twist = params.twist;
    s->vcn = params.vcn;
    s->vcphi = params.vcphi;
    s->vcA = params.vcA;
    s->match = params.match;
    s->atw = params.atw;
    s->twalign = params.twalign;
    s->radius_program = radius_program_active;
    s->cos_table = cos_table;
    s->sin_table = sin_table;
}

// ---- Whole components ----

// Grows by half again when growing ring by ring; to the count asked for when asked for all at once.
static void reserve(TubeRings* r, int rings, int nseg, bool exact = false) {
    if (rings <= r->ring_capacity && nseg <= r->nseg_capacity) return;
    int rc = rings > r->ring_capacity ? (exact ? rings : rings + rings / 2 + 8) : r->ring_capacity;
    int nc = nseg > r->nseg_capacity ? nseg : r->nseg_capacity;
    size_t points = static_cast<size_t>(rc) * static_cast<size_t>(nc);
    r->points = static_cast<Vec3*>(std::realloc(r->points, points * sizeof(Vec3)));
    r->normals = static_cast<Vec3*>(std::realloc(r->normals, points * sizeof(Vec3)));
    r->centres = static_cast<Vec3*>(std::realloc(r->centres, static_cast<size_t>(rc) * sizeof(Vec3)));
    r->frame_n = static_cast<Vec3*>(std::realloc(r->frame_n, static_cast<size_t>(rc) * sizeof(Vec3)));
    r->frame_b = static_cast<Vec3*>(std::realloc(r->frame_b, static_cast<size_t>(rc) * sizeof(Vec3)));
    r->bead = static_cast<int*>(std::realloc(r->bead, static_cast<size_t>(rc) * sizeof(int)));
    r->ring_capacity = rc;
    r->nseg_capacity = nc;
}

void free_tube_rings(TubeRings* r) {
    std::free(r->points);
    std::free(r->normals);
    std::free(r->centres);
    std::free(r->frame_n);
    std::free(r->frame_b);
    std::free(r->bead);
    *r = TubeRings();
}

namespace {

// Each ring's axes and radius, kept by the frame pass for the points pass.
struct RingAxes {
    Vec3 n, b;
    double radius;
    double angle;  // the twist still to turn them by, with turning_late
};
std::vector<RingAxes> ring_axes;
// The second set of a window's point arrays while the consumer of the last window still reads the
// first (overlapped windows); swapped with the room's at each window. Kept between tubes.
struct SpareArrays {
    Vec3* points = nullptr;
    Vec3* normals = nullptr;
    size_t size = 0;  // points each holds
} spare_arrays;
// The settings of the tube being built, for its points pass, and whether its consumer reads the
// rings' normals.
const TubeSettings* building = nullptr;
bool placing_normals = true;
// The axes are a kept frame's, not yet turned by the twist: placing the points turns them.
bool turning_late = false;

// The axes and centres of the window the consumer's thread has (overlapped windows): its points
// are placed there, while the frames go on into ring_axes and the room's centres.
std::vector<RingAxes> shown_axes;
Vec3* shown_centres = nullptr;
size_t shown_centres_size = 0;

void place_tube_ring_points(TubeRings* rings, const RingAxes* axes, int from, int to);
void place_points(TubeRings* out, const RingAxes* axes, int from, int to);

// The rings the framing thread places at once while it waits for the consumer (overlapped
// windows).
constexpr int kRingsPlacedAtOnce = 256;

// One component's path fed through the frame, as the smooth-tube emitter feeds it. The frames
// follow each other along the path, but a ring's points depend on its own frame alone: they are
// placed afterwards, on the worker threads for a long tube (the same points on any thread count),
// or, with overlapped windows, by whichever of the framing thread and the window's consumer is
// free (see pass_window).
struct RingBuilder {
    const TubeSettings* s;
    TubeRings* out;
    PathFrame frame;
    double hvb, hvc;
    const TubeRingWindow* window = nullptr;

    // The window's rings get their points and go to the window's consumer; the last of them
    // stays, as ring 0, for the band to the next ring.
    void pass_window() {
        const int r = out->ring_count;
        if (r == 0) return;
        const size_t n = static_cast<size_t>(s->nseg), last = static_cast<size_t>(r - 1);
        if (window->overlap) {
            // The frames follow each other and hold up everything after them, so this thread
            // makes frames first and places points only while it would otherwise wait for the
            // consumer, a few hundred rings at a time; the consumer places the rest on the
            // worker threads, on its own thread, before its bands. It takes this window's arrays
            // (once done with the last window's) and the frames go on into the other set. The
            // last ring, the next window's first, is placed here.
            while (window_rings_placed < r - 1 && consumer.joinable() &&
                   !consumer_done.load(std::memory_order_acquire)) {
                const int to = std::min(r - 1, window_rings_placed + kRingsPlacedAtOnce);
                place_points(out, ring_axes.data(), window_rings_placed, to);
                window_rings_placed = to;
            }
            wait_for_consumer();
            if (window_rings_placed < r) place_points(out, ring_axes.data(), r - 1, r);
            shown = *out;
            const size_t size = static_cast<size_t>(out->ring_capacity) * static_cast<size_t>(out->nseg_capacity);
            SpareArrays& a = spare_arrays;
            if (a.size < size) {
                std::free(a.points);
                std::free(a.normals);
                a.points = static_cast<Vec3*>(std::malloc(size * sizeof(Vec3)));
                a.normals = static_cast<Vec3*>(std::malloc(size * sizeof(Vec3)));
                a.size = size;
            }
            if (shown_centres_size < static_cast<size_t>(out->ring_capacity)) {
                std::free(shown_centres);
                shown_centres = static_cast<Vec3*>(std::malloc(static_cast<size_t>(out->ring_capacity) * sizeof(Vec3)));
                shown_centres_size = static_cast<size_t>(out->ring_capacity);
            }
            std::swap(out->points, a.points);
            std::swap(out->normals, a.normals);
            std::swap(out->centres, shown_centres);
            // The spares now hold the room's arrays, of the room's size: a later tube of a larger
            // room (a larger window, more points a ring) must not take them for the larger ones
            // they replaced.
            a.size = size;
            shown_centres_size = static_cast<size_t>(out->ring_capacity);
            ring_axes.swap(shown_axes);
            if (ring_axes.size() < static_cast<size_t>(out->ring_capacity))
                ring_axes.resize(static_cast<size_t>(out->ring_capacity));
            const int placed = window_rings_placed;
            consumer_done.store(false, std::memory_order_relaxed);
            if (r > 1)
                consumer = std::thread([this, r, placed] {
                    place_tube_ring_points(&shown, shown_axes.data(), placed, r - 1);
                    window->bands(&shown, 1, r, window->context);
                    consumer_done.store(true, std::memory_order_release);
                });
            else
                place_points(&shown, shown_axes.data(), placed, r - 1);
            std::copy(shown.points + last * n, shown.points + last * n + n, out->points);
            if (placing_normals) std::copy(shown.normals + last * n, shown.normals + last * n + n, out->normals);
            out->centres[0] = shown.centres[last];
            ring_axes[0] = shown_axes[last];
            if (window->go_on && !window->go_on(window->context)) stopped = true;
        } else {
            place_tube_ring_points(out, ring_axes.data(), window_rings_placed, r);
            if (r > 1) window->bands(out, 1, r, window->context);
            std::copy(out->points + last * n, out->points + last * n + n, out->points);
            if (placing_normals) std::copy(out->normals + last * n, out->normals + last * n + n, out->normals);
            out->centres[0] = out->centres[last];
            ring_axes[0] = ring_axes[last];
            if (window->go_on && !window->go_on(window->context)) stopped = true;
        }
        out->frame_n[0] = out->frame_n[last];
        out->frame_b[0] = out->frame_b[last];
        out->bead[0] = out->bead[last];
        out->ring_count = 1;
        window_rings_placed = 1;
        window_passed = true;
    }
    bool window_passed = false;
    int window_rings_placed = 0;  // rings at the window's start whose points are placed
    std::atomic<bool> consumer_done{false};  // the consumer has finished the last window
    ~RingBuilder() { wait_for_consumer(); }
    bool stopped = false;         // told to stop between windows: nothing more is built
    TubeRings shown{};            // the window the consumer's thread has
    std::thread consumer{};
    void wait_for_consumer() {
        if (consumer.joinable()) consumer.join();
    }

    double radius() const {
        if (s->radius_program) {
            params.HVB = hvb;  // the program's arc operand
            return run_radius_program(s->radius);
        }
        return modulated_radius(s, hvb);
    }

    void feed(const Vec3* p, int bead) {
        if (stopped) return;
        if (window && out->ring_count == window->rings) pass_window();
        if (stopped) return;
        int r = out->ring_count;
        // Room for this ring and the closing ring after it.
        reserve(out, r + 2, s->nseg);
        double rad = frame.start_pending ? 0 : radius();
        if (ring_axes.size() < static_cast<size_t>(out->ring_capacity)) ring_axes.resize(static_cast<size_t>(out->ring_capacity));
        RingAxes& axes = ring_axes[static_cast<size_t>(r)];
        axes.radius = rad;
        PathStepResult res = path_frame_advance(&frame, p, s->twist, &axes.n, &axes.b);
        if (res == PATH_STARTED) return;
        if (res == PATH_POINT_DROPPED) {
            out->dropped_points++;
            return;
        }
        out->centres[r] = *p;
        out->frame_n[r] = frame.n;
        out->frame_b[r] = frame.b;
        out->bead[r] = bead;
        out->ring_count = r + 1;
        hvb += hvc;
    }

    // A ring whose frame the chain made before (kept frames): what feed does for an accepted
    // point, without the chain. With a twist the axes are turned when the points are placed.
    void feed_kept(const KeptRing& k, int bead) {
        if (stopped) return;
        if (window && out->ring_count == window->rings) pass_window();
        if (stopped) return;
        int r = out->ring_count;
        reserve(out, r + 2, s->nseg);
        if (ring_axes.size() < static_cast<size_t>(out->ring_capacity)) ring_axes.resize(static_cast<size_t>(out->ring_capacity));
        RingAxes& axes = ring_axes[static_cast<size_t>(r)];
        axes.radius = radius();
        axes.n = k.n;
        axes.b = k.b;
        if (frame.twisting) {
            axes.angle = frame.twist_angle;
            frame.twist_angle += s->twist / 1000.0;
        }
        out->centres[r] = k.centre;
        out->frame_n[r] = k.n;
        out->frame_b[r] = k.b;
        out->bead[r] = bead;
        out->ring_count = r + 1;
        hvb += hvc;
    }

    // The rings so far get their points (a window's: those not yet placed, then to the consumer).
    void place_all_points() {
        if (window) {
            wait_for_consumer();
            place_tube_ring_points(out, ring_axes.data(), window_rings_placed, out->ring_count);
            if (out->ring_count > 1) window->bands(out, 1, out->ring_count, window->context);
        } else {
            place_tube_ring_points(out, ring_axes.data(), 0, out->ring_count);
        }
    }
};

// The points and normals of rings from .. to-1 (the same arithmetic on any thread, so the same
// points).
void place_points(TubeRings* out, const RingAxes* all_axes, int from, int to) {
    const TubeSettings* s = building;
    const int nseg = s->nseg;
    for (int r = from; r < to; r++) {
        const RingAxes& given = all_axes[r];
        RingAxes axes = given;
        if (turning_late) twisted_axes(given.n, given.b, given.angle, &axes.n, &axes.b);
        Vec3* pts = &out->points[static_cast<size_t>(r) * nseg];
        Vec3* nms = &out->normals[static_cast<size_t>(r) * nseg];
        if (!placing_normals) {
            Vec3 unused;
            for (int i = 0; i < nseg; i++)
                ring_point(&out->centres[r], &axes.n, &axes.b, s->cos_table[i], s->sin_table[i], axes.radius, &pts[i],
                           &unused);
            continue;
        }
        for (int i = 0; i < nseg; i++)
            ring_point(&out->centres[r], &axes.n, &axes.b, s->cos_table[i], s->sin_table[i], axes.radius, &pts[i],
                       &nms[i]);
    }
}

void place_tube_ring_points(TubeRings* rings, const RingAxes* axes, int from, int to) {
    constexpr int kRingsPerBlock = 2048;
    if (to <= from) return;
    const int blocks = (to - from + kRingsPerBlock - 1) / kRingsPerBlock;
    auto body = [&](int block) {
        const int first = from + block * kRingsPerBlock;
        place_points(rings, axes, first, std::min(to, first + kRingsPerBlock));
    };
    parallel_blocks(blocks, body);
}

void build_rings(int component, int start, int end, bool close, const TubeSettings* s, double hvc, TubeRings* out,
                 const TubeRingWindow* window) {
    const ComponentRecord& c = knot.component_table[component];
    out->nseg = s->nseg;
    out->ring_count = 0;
    out->has_closing = 0;
    out->seam = 0;
    out->twist_measured = 0;
    out->start_cap_ring = out->end_cap_ring = -1;
    out->dropped_points = 0;
    building = s;
    placing_normals = !window || window->normals;
    // Room for every ring the path can give (a ring per point, the end sections' points, the
    // closing point and ring) from the start.
    const int most = window ? window->rings + 2 : (end >= start ? end - start + 1 : 0) * s->ncurve + 2 * (s->ncurve / 2 + 2) + 2;
    reserve(out, most, s->nseg, true);
    if (ring_axes.size() < static_cast<size_t>(out->ring_capacity)) ring_axes.resize(static_cast<size_t>(out->ring_capacity));
    RingBuilder b{s, out, PathFrame(), 0.0, hvc, window};
    path_frame_begin(&b.frame);
    // The closing point joins the last ring to a ring at the path's first point; the closing ring
    // then repeats the first ring, rotated onto the nearest seam point, and is placed from the
    // first frame.
    auto close_tube = [&] {
        b.place_all_points();
        int r = out->ring_count;
        Vec3* closing = &out->points[static_cast<size_t>(r) * s->nseg];
        path_closing_ring(&b.frame, b.radius(), s->nseg, s->cos_table, s->sin_table, closing,
                          &out->normals[static_cast<size_t>(r) * s->nseg]);
        out->centres[r] = b.frame.first_centre;
        out->frame_n[r] = b.frame.n0;
        out->frame_b[r] = b.frame.b0;
        out->bead[r] = end;
        out->has_closing = 1;
        const Vec3* last_ring = &out->points[static_cast<size_t>(r - 1) * s->nseg];
        out->seam = seam_offset(last_ring, &closing[0], s->nseg, s->match, s->atw, s->twalign);
        int path_points = s->ncurve * (c.last_bead - c.first_bead + 1);
        out->twist_measured =
            closing_twist(&b.frame, &closing[0], &last_ring[out->seam], path_points, &out->best_twist, &out->test_twist);
    };
    if (const KeptFrames* kept = kept_frames_for(component, start, end, close, s)) {
        // The chain the twist fix ran over this path: its frames, turned by this tube's twist.
        b.frame = kept->end_frame;
        b.frame.twisting = s->twist != 0;
        b.frame.twist_angle = 0;
        turning_late = b.frame.twisting != 0;
        tube_frames_reused++;
        // Without the chain a ring costs less, but a tube of a million rings still takes longer
        // than a stop may wait: the same poll as the chain's, once a bead.
        bool abandoned = false;
        for (size_t k = 0; k < kept->rings.size(); k++) {
            if (!window && rings_answer_stops > 0 && (k == 0 || kept->bead[k] != kept->bead[k - 1]) &&
                long_loop_interrupted()) {
                abandoned = true;
                break;
            }
            b.feed_kept(kept->rings[k], kept->bead[k]);
        }
        if (abandoned) {
            out->ring_count = 0;
        } else {
            out->dropped_points = kept->dropped;
            if (kept->closing) close_tube();
            else b.place_all_points();
        }
    } else {
        const Vec3* p = knot.bead_positions;
        // Room for the corner and end-section points of one bead; grown once, kept for later builds.
        static std::vector<Vec3> scratch;
        if (scratch.size() < static_cast<size_t>(s->ncurve) + 2) scratch.resize(static_cast<size_t>(s->ncurve) + 2);
        Vec3* pts = scratch.data();
        Vec3* corner = pts;
        if (!c.closed) {
            int n = open_end_section_points(0, component, s->ncurve, pts, &out->start_cap_direction);
            for (int i = 0; i < n; i++) {
                b.feed(&pts[i], c.first_bead);
                if (i == 1 && out->ring_count > 0) out->start_cap_ring = out->ring_count - 1;
            }
        }
        bool abandoned = false;
        for (int j = start; j <= end; j++) {
            // A command's own unwindowed build (the satellites') answers a stop here and leaves no
            // rings; a windowed one is asked between windows (its go_on), which keeps the stop. The
            // screen's draw does not poll: a stop it served would be lost to the command that drew.
            if (!window && rings_answer_stops > 0 && long_loop_interrupted()) {
                abandoned = true;
                break;
            }
            bezier_corner_points(&p[j], &p[knot.prev_bead[j]], &p[knot.next_bead[j]], s->ncurve, s->bezcpp, corner);
            for (int i = 0; i < s->ncurve; i++) b.feed(&corner[i], j);
        }
        if (abandoned) {
            out->ring_count = 0;
            out->start_cap_ring = out->end_cap_ring = -1;
        } else {
            if (!c.closed) {
                int n = open_end_section_points(1, component, s->ncurve, pts, &out->end_cap_direction);
                for (int i = 0; i < n; i++) b.feed(&pts[i], c.last_bead);
                if (out->ring_count > 0) out->end_cap_ring = out->ring_count - 1;
            }
            if (!c.closed || !close || out->ring_count == 0) {
                b.place_all_points();
            } else {
                Vec3 first = b.frame.first;
                b.feed(&first, end);
                close_tube();
            }
        }
    }
    // The start cap's ring has moved on once a window passed; the end cap's is in the last one.
    if (window && b.window_passed) out->start_cap_ring = -1;
    out->final_hvb = b.hvb;
    building = nullptr;
    placing_normals = true;
    turning_late = false;
}

}  // namespace

// The path points build_rings feeds, in its order, accepted as path_frame_advance accepts them:
// the first only starts the path, and a point at no distance from the last accepted one is dropped.
int count_tube_rings(int component, int start, int end, bool close, const TubeSettings* s, bool* closing) {
    if (const KeptFrames* k = kept_frames_for(component, start, end, close, s)) {
        *closing = k->closing;
        return static_cast<int>(k->rings.size());
    }
    const ComponentRecord& c = knot.component_table[component];
    bool started = false;
    Vec3 first{0, 0, 0}, last{0, 0, 0};
    int rings = 0;
    auto feed = [&](const Vec3& p) {
        if (!started) {
            started = true;
            first = last = p;
            return;
        }
        Vec3 d = {p.x - last.x, p.y - last.y, p.z - last.z};
        // The frame's test, |d| == 0, without its square root: the root of a square sum is zero
        // exactly when the sum is.
        if (vector_length_squared(&d) == 0) return;
        last = p;
        rings++;
    };
    static std::vector<Vec3> scratch;
    if (scratch.size() < static_cast<size_t>(s->ncurve) + 2) scratch.resize(static_cast<size_t>(s->ncurve) + 2);
    Vec3* pts = scratch.data();
    Vec3 direction;
    if (!c.closed)
        for (int i = 0, n = open_end_section_points(0, component, s->ncurve, pts, &direction); i < n; i++) feed(pts[i]);
    const Vec3* p = knot.bead_positions;
    for (int j = start; j <= end; j++) {
        bezier_corner_points(&p[j], &p[knot.prev_bead[j]], &p[knot.next_bead[j]], s->ncurve, s->bezcpp, pts);
        for (int i = 0; i < s->ncurve; i++) feed(pts[i]);
    }
    if (!c.closed)
        for (int i = 0, n = open_end_section_points(1, component, s->ncurve, pts, &direction); i < n; i++) feed(pts[i]);
    *closing = c.closed && close && rings > 0;
    if (*closing) feed(first);
    return rings;
}

void build_tube_rings(int component, int start, int end, bool close, const TubeSettings* s, double hvc,
                      TubeRings* out) {
    build_rings(component, start, end, close, s, hvc, out, nullptr);
}

void stream_tube_rings(int component, int start, int end, bool close, const TubeSettings* s, double hvc,
                       TubeRings* room, const TubeRingWindow& window) {
    build_rings(component, start, end, close, s, hvc, room, &window);
}
