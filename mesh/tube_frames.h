// Path frames and rings of smooth tubes, computed into arrays without GL and without the draw
// hooks: the Bezier points of a bead's corner, the frame carried along the path by projection
// (with twist), the ring around each path point, the open-end sections, and the closing of a
// closed tube (closing ring, seam offset, measured closing twist). The smooth-tube emitter and any
// builder that follows the same frames (cables, doubled tubes) share these routines.
#pragma once
#include <atomic>
#include <thread>
#include <vector>

#include "core/vec.h"

// What a tube's shape depends on besides the bead positions.
struct TubeSettings {
    int nseg;           // points per ring, >= 2
    int ncurve;         // path points per bead, >= 1
    double radius;      // sradius
    double bezcpp;      // weight of the corner in the Bezier control points
    double twist;       // thousandths of a radian per path point
    int vcn;            // radius modulation: radius (1 + vcA cos(vcphi + vcn HVB))
    double vcphi, vcA;
    int match, atw, twalign;  // seam matching of the closing ring
    const double* cos_table;  // nseg + 1 entries: cos, sin of i 2 pi / nseg
    const double* sin_table;
    int radius_program;       // the radius machine gives each ring's radius (mesh/radius_program)
};

// The frame carried along one path. Set start_pending before the first point to start it.
struct PathFrame {
    int start_pending;
    int first_segment;          // the next accepted point builds the first ring
    Vec3 last, first;           // the last accepted point; the path's first point
    Vec3 first_centre, n0, b0;  // the first ring's centre and frame
    Vec3 n, b;                  // the frame of the last ring
    int twisting;
    double twist_angle;         // of the next ring, growing by twist / 1000 per ring
};

enum PathStepResult { PATH_STARTED, PATH_POINT_DROPPED, PATH_FIRST_RING, PATH_RING };

// Feeds the next path point. The first point of a path only starts it (PATH_STARTED); a point equal
// to the last one is dropped; otherwise the ring of nseg points around p at the given radius is
// written into points/normals: the first ring's frame is N = unit(perpendicular(t)), B = N x t,
// later frames N = unit(t x B_prev), B = N x t (projection of the previous frame; no fixed axis).
// With a non-zero twist, ring point i sits at angle a + i 2 pi / nseg, a growing by twist / 1000
// per ring; otherwise the cosine/sine tables are used.
PathStepResult path_frame_step(PathFrame* f, const Vec3* p, double radius, double twist, int nseg,
                               const double* cos_table, const double* sin_table, Vec3* points, Vec3* normals);

// The ncurve points of the cubic Bezier arc that replaces the corner c: from M1 = (prev + c)/2 with
// control points K = b c + (1 - b) M (b = bezcpp) towards M2 = (c + next)/2, for t = 0, 1/ncurve,
// ...; M2 itself is the next corner's first point. Written relative to M1 so coincident beads give
// exactly coincident points.
void bezier_corner_points(const Vec3* c, const Vec3* prev, const Vec3* next, int ncurve, double bezcpp, Vec3* out);

// The closing ring of a closed tube: the first ring again (first centre, first frame, table angles).
void path_closing_ring(const PathFrame* f, double radius, int nseg, const double* cos_table,
                       const double* sin_table, Vec3* points, Vec3* normals);
// The index of the last ring's point nearest to closing point 0 (first minimum wins) when match
// is 0, else 0; with atw the given twalign (taken modulo nseg) instead.
int seam_offset(const Vec3* last_ring, const Vec3* closing_point0, int nseg, int match, int atw, int twalign);
// The closing twist in thousandths of a radian per path point: the angle, about the closing
// segment, between the closing ring's point 0 and the matched point of the last ring, spread over
// path_points; best is its size, test the value of `twist` (added to the twist in force) that
// removes the step. False (nothing written) when path_points is 0.
bool closing_twist(const PathFrame* f, const Vec3* closing_point0, const Vec3* matched_point, int path_points,
                   double* best, double* test);

// What build_tube_rings gives at the closing of a closed tube (closed onto its first ring), and
// the two rings there: the seam, the measured closing twist, the path rings, the running angle.
struct TubeClosing {
    int ring_count = 0, has_closing = 0, seam = 0, twist_measured = 0;
    double best_twist = 0, test_twist = 0, final_hvb = 0;
    Vec3 closing_centre{0, 0, 0};
    const Vec3* last_points = nullptr;  // nseg each; kept until the next measurement
    const Vec3* last_normals = nullptr;
    const Vec3* closing_points = nullptr;
    const Vec3* closing_normals = nullptr;
};
// The closing of component's tube over start..end as build_tube_rings(component, start, end, true,
// s, hvc) makes it, bit for bit, from the frames alone: no other ring gets a point. False (nothing
// written) for an open component or a radius program, whose rings it does not follow.
bool measure_tube_closing(int component, int start, int end, const TubeSettings* s, double hvc, TubeClosing* out);

// While one of these lives, the frame chain that measure_tube_closing runs for a component is kept
// (the centre and axes of each ring, before any twist; up to a million rings in all), and a
// stream_tube_rings or a measure_tube_closing of the same path takes the frames from it instead of
// running the chain again: the same rings and closing, bit for bit. Kept frames are checked
// against the component's beads and the path's settings before every use, so they serve only the
// path they were made from; they are dropped at knot_changed, replaced by the next chain kept, and
// dropped when the last scope ends. For a writer: open one before the twist fix, keep it until the
// tubes are written.
struct KeptTubeFramesScope {
    KeptTubeFramesScope();
    ~KeptTubeFramesScope();
    KeptTubeFramesScope(const KeptTubeFramesScope&) = delete;
    KeptTubeFramesScope& operator=(const KeptTubeFramesScope&) = delete;
};
// While one of these lives, a tube's rings built whole (not a window at a time) answer the
// interrupt and come back empty when stopped: for a command that builds a large tube's rings itself.
struct TubeRingsAnswerStops {
    TubeRingsAnswerStops();
    ~TubeRingsAnswerStops();
    TubeRingsAnswerStops(const TubeRingsAnswerStops&) = delete;
    TubeRingsAnswerStops& operator=(const TubeRingsAnswerStops&) = delete;
};
// Whether frames are kept for this path now, and the tubes built from kept frames so far (for
// tests and benchmarks).
bool tube_frames_kept(int component, int start, int end, const TubeSettings* s);
// Whether a measure of this path now would keep its frames (a scope is open and they fit).
bool tube_frames_would_keep(int component, int start, int end, const TubeSettings* s);
// Whether a KeptTubeFramesScope is open: a measure of the closing then keeps its chain for the writer.
bool tube_frames_wanted();
extern long tube_frames_reused;
// 1 (the default): scopes keep frames; 0: none is kept, and the writers take every tube a window
// of rings at a time (the tests compare the two).
extern int tube_frames_keeping;

// A closed tube's rings from frames kept for it, each ring from its index alone: a writer cuts
// the file into pieces, and each piece places the rings it needs from the frames while the other
// pieces are made, with no window and no thread waiting on the chain. The rings are the ones
// stream_tube_rings makes from the same frames, bit for bit, and so are the closing ring, the
// seam and the closing twist (closing). Valid while the frames are kept (see the scope).
struct KeptTubeRings {
    int nseg = 0;
    int ring_count = 0;  // path rings; the closing ring follows the last, joined with the seam
    TubeClosing closing;  // its points are copied into closing_points / closing_normals
    std::vector<Vec3> closing_points, closing_normals;
    const Vec3* frames = nullptr;  // three a ring: centre, N, B before any twist
    const TubeSettings* s = nullptr;
    double hvc = 0;
    bool twisting = false;
    std::vector<double> marks;  // the running angle and arc at every kKeptRingMark-th ring
};
// The rings of component's closed tube over start..end with settings s (kept until the rings
// are placed) and arc step hvc, from kept frames; false when no frames are kept for this path or
// the tube does not close (a path of no rings).
bool kept_tube_rings(int component, int start, int end, const TubeSettings* s, double hvc, KeptTubeRings* out);
// The points (and, when normals is given, the normals) of rings from .. to-1 into points, nseg a
// ring; ring_count is the closing ring, turned by no seam. Any thread.
void place_kept_tube_rings(const KeptTubeRings& t, int from, int to, Vec3* points, Vec3* normals);

// The frame chain of a closed tube whose frames would be kept, run on a thread of its own while
// the caller's pieces place rings from the frames made so far: a writer whose tube's twist is
// the one in force (no twist fix first) writes its first pieces while the chain is still on its
// way. rings() holds the frames' tube as kept_tube_rings gives it, but for ring_count, which is
// ring_bound() until the chain has ended, and the closing, which is set when it has. The same
// rings, bit for bit, and the same frames kept afterwards.
class KeptFramesInFlight {
public:
    KeptFramesInFlight() = default;
    KeptFramesInFlight(const KeptFramesInFlight&) = delete;
    KeptFramesInFlight& operator=(const KeptFramesInFlight&) = delete;
    ~KeptFramesInFlight() { finish(); }
    // Starts the chain; false (no thread) when this closed path's frames would not be kept (or
    // a radius program gives its radius). s must live until finish.
    bool start(int component, int start, int end, const TubeSettings* s, double hvc);
    // The rings the path can give at most: one a path point, and the closing point's.
    int ring_bound() const { return bound_; }
    // Waits until the rings below to are framed, or the chain has ended; true when it has ended.
    bool wait_for(int to) const;
    // After the chain has ended: whether its tube closes (it had rings) and its frames were kept.
    bool closes() const { return closes_; }
    // After the chain has ended with its tube closing: its path rings.
    int framed() const { return framed_.load(std::memory_order_acquire); }
    const KeptTubeRings& rings() const { return rings_; }
    // Waits for the thread; the same answer as closes(), with rings().ring_count the chain's.
    bool finish();

private:
    static void run_chain(KeptFramesInFlight* f, int component, int start, int end);
    KeptTubeRings rings_;
    int bound_ = 0;
    bool closes_ = false;
    std::atomic<int> framed_{0};
    std::atomic<bool> ended_{false};
    std::thread chain_;
};

// The path points of an open component's end section (which 0 the start, 1 the end): s = 2 when
// ncurve < 4, else ncurve / 2, points spaced by half an edge / s. Writes them into out (room for
// ncurve / 2 + 2 points) and the step direction of the flat cap into cap_normal (not unit).
int open_end_section_points(int which, int component, int ncurve, Vec3* out, Vec3* cap_direction);

// The settings of the current parameters and the given tables.
void tube_settings_from_parameters(TubeSettings* s, const double* cos_table, const double* sin_table);

// The rings of one component's smooth tube, in drawing order. Arrays grow as needed and are kept.
struct TubeRings {
    int nseg = 0;
    int ring_count = 0;    // path rings; faces join ring r - 1 to ring r for r >= 1
    int has_closing = 0;   // a closing ring follows the path rings, joined with the seam offset
    int seam = 0;
    int twist_measured = 0;
    double best_twist = 0, test_twist = 0;
    int start_cap_ring = -1, end_cap_ring = -1;  // rings of the flat caps of an open tube, -1 none
    Vec3 start_cap_direction{0, 0, 0}, end_cap_direction{0, 0, 0};
    double final_hvb = 0;  // the running angle after the last ring
    int dropped_points = 0;
    Vec3* points = nullptr;   // (ring_count + has_closing) x nseg
    Vec3* normals = nullptr;
    Vec3* centres = nullptr;  // per ring
    Vec3* frame_n = nullptr;  // per ring: N and B of its frame
    Vec3* frame_b = nullptr;
    int* bead = nullptr;      // per ring: the bead whose corner (or end section) made it
    int ring_capacity = 0, nseg_capacity = 0;
};

// Builds the tube of component c over the beads start..end (closed components: first..last or a
// head-limited part; open ones: succ(first)..pred(last), with both end sections). close builds the
// closing ring. hvc is the running angle's step per ring (2 pi / (ncurve beads)).
void build_tube_rings(int component, int start, int end, bool close, const TubeSettings* s, double hvc,
                      TubeRings* out);
// The rings of a tube handed over a window at a time, so that a writer of bands holds a window of
// rings, not the tube: `bands` gets the rings' arrays with rings from-1 .. to-1 placed and writes
// the bands that end at rings from .. to-1 (the band ending at ring k joins ring k - 1 to ring k,
// seam offset 0). Between calls the arrays are reused: the last ring of a window comes back as
// ring 0 of the next.
// With `overlap' the consumer's call for a window runs on a thread of its own while the next
// window's frames are made (into a second set of point arrays, so a window's arrays hold still
// until its call returns); the calls still come one at a time and in order, and the last window's
// comes on the caller's thread before stream_tube_rings returns. `go_on', when given, is asked on
// the caller's thread between windows; once it says no, the rest of the tube is not built.
struct TubeRingWindow {
    int rings;  // rings a window holds, >= 2
    void (*bands)(const TubeRings* rings, int from, int to, void* context);
    void* context;
    bool overlap = false;
    bool (*go_on)(void* context) = nullptr;
    // False when the consumer reads no ring normals: the path rings' normals are then not made
    // (their arrays hold no meaning; the closing ring's are made).
    bool normals = true;
};
// The rings build_tube_rings makes, in windows: the same points, band for band, in the same order.
// When it returns, room holds the last window's last ring as ring ring_count - 1 and, with
// has_closing, the closing ring after it (the closing band, with the seam offset, is the
// caller's); the end cap's ring is in it, the start cap's only while the first window is (in its
// consumer's call, or, when no window passed, at the return; else start_cap_ring is -1).
void stream_tube_rings(int component, int start, int end, bool close, const TubeSettings* s, double hvc,
                       TubeRings* room, const TubeRingWindow& window);
// The path rings build_tube_rings would make for the same arguments, and whether a closing ring
// follows them, from the path's points alone: no frame and no ring point is made.
int count_tube_rings(int component, int start, int end, bool close, const TubeSettings* s, bool* closing);
void free_tube_rings(TubeRings* r);
// Ring r's point i (r may be ring_count for the closing ring).
inline const Vec3* tube_ring_point(const TubeRings* t, int r, int i) { return &t->points[r * t->nseg + i]; }
// The bands of a ring set: band b joins ring b to ring b + 1; when the set closes, the last band
// joins the last ring to the closing ring, turned by the seam offset.
inline int tube_ring_bands(const TubeRings* t) {
    return (t->ring_count > 1 ? t->ring_count - 1 : 0) + (t->has_closing && t->ring_count > 0 ? 1 : 0);
}
inline int tube_band_offset(const TubeRings* t, int band, int bands) {
    return t->has_closing && band == bands - 1 ? t->seam : 0;
}
