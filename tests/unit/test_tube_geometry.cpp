// Smooth-tube geometry without a display: Bezier corners, projected frames, rings at the tube
// radius, the ring and face counts for nsegments and ncurve, open ends, and the seam of a closed
// tube before and after the twist fix.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "core/interrupt_check.h"
#include "core/parallel.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "mesh/tube_frames.h"
#include "tests/unit/knot_test_support.h"
#include "ui/windows/ui_services.h"

namespace {

// A (2, 3) torus knot of n beads.
std::vector<Vec3> trefoil(int n) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n, r = 6 + 3 * std::cos(3 * t);
        p.push_back({r * std::cos(2 * t), r * std::sin(2 * t), -3 * std::sin(3 * t)});
    }
    return p;
}

struct Tables {
    std::vector<double> c, s;
    explicit Tables(int n) {
        for (int i = 0; i <= n; i++) {
            c.push_back(std::cos(2 * M_PI * i / n));
            s.push_back(std::sin(2 * M_PI * i / n));
        }
    }
};

TubeSettings settings(const Tables& t, int nseg, int ncurve, double radius) {
    TubeSettings s{};
    s.nseg = nseg;
    s.ncurve = ncurve;
    s.radius = radius;
    s.bezcpp = 0.66666666;
    s.vcA = 0.5;
    s.cos_table = t.c.data();
    s.sin_table = t.s.data();
    return s;
}

int faces_of(const TubeRings& r) { return r.nseg * (r.ring_count - 1 + r.has_closing); }

TEST(TubeGeometry, BezierCornersRunFromEdgeMidpoints) {
    Vec3 prev = {0, 0, 0}, c = {2, 0, 0}, next = {2, 2, 0}, out[4];
    bezier_corner_points(&c, &prev, &next, 4, 0.66666666, out);
    EXPECT_DOUBLE_EQ(out[0].x, 1);  // t = 0 is the incoming edge's midpoint
    EXPECT_DOUBLE_EQ(out[0].y, 0);
    // bezcpp 0: the straight segment from (1, 0) to (2, 1).
    bezier_corner_points(&c, &prev, &next, 4, 0, out);
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(out[i].x - 1, out[i].y, 1e-12) << i;
        EXPECT_EQ(out[i].z, 0);
    }
    EXPECT_NEAR(out[2].x, 1.5, 1e-12);
}

TEST(TubeGeometry, RingAndFaceCountsFollowSegmentsAndCurve) {
    struct {
        int beads, nseg, ncurve;
    } cases[] = {{30, 12, 3}, {30, 2, 1}, {17, 40, 7}, {100, 5, 2}, {12, 12, 60}};
    for (const auto& c : cases) {
        build_test_knot({{trefoil(c.beads), true}});
        Tables t(c.nseg);
        TubeSettings s = settings(t, c.nseg, c.ncurve, 0.9);
        TubeRings r;
        build_tube_rings(0, 0, c.beads - 1, true, &s, 0, &r);
        // ncurve points per bead: the first only starts the path, the closing point adds a ring.
        EXPECT_EQ(r.ring_count, c.ncurve * c.beads) << c.beads << " " << c.nseg << " " << c.ncurve;
        EXPECT_EQ(r.has_closing, 1);
        EXPECT_EQ(faces_of(r), c.nseg * c.ncurve * c.beads);
        free_tube_rings(&r);
    }
}

TEST(TubeGeometry, EveryRingPointLiesAtTheRadiusAcrossThePath) {
    build_test_knot({{trefoil(40), true}});
    Tables t(12);
    for (double twist : {0.0, 35.0}) {
        TubeSettings s = settings(t, 12, 3, 0.7);
        s.twist = twist;
        TubeRings r;
        build_tube_rings(0, 0, 39, true, &s, 0, &r);
        for (int k = 0; k < r.ring_count + r.has_closing; k++) {
            const Vec3& centre = r.centres[k];
            // The frame is perpendicular to the path: to the step that reached this ring.
            bool inner = k > 0 && k < r.ring_count;
            Vec3 step = {0, 0, 0};
            if (inner) subtract_vectors(&step, &r.centres[k], &r.centres[k - 1]);
            normalize_vector(&step, &step);
            for (int i = 0; i < 12; i++) {
                const Vec3* p = tube_ring_point(&r, k, i);
                ASSERT_NEAR(vector_distance(p, &centre), 0.7, 1e-12) << k << " " << i;
                Vec3 d;
                subtract_vectors(&d, p, &centre);
                if (inner) {
                    ASSERT_NEAR(dot_product(&d, &step), 0, 1e-9) << k << " " << i;
                }
                const Vec3& n = r.normals[k * 12 + i];
                ASSERT_NEAR(vector_length(&n), 1, 1e-12);
                ASSERT_NEAR(dot_product(&n, &d), 0.7, 1e-12);
            }
        }
        free_tube_rings(&r);
    }
}

TEST(TubeGeometry, RadiusModulationAlongTheComponent) {
    build_test_knot({{trefoil(20), true}});
    Tables t(8);
    TubeSettings s = settings(t, 8, 3, 1.0);
    s.vcn = 2;
    s.vcA = 0.25;
    double hvc = 2 * M_PI / (3 * 20);
    TubeRings r;
    build_tube_rings(0, 0, 19, true, &s, hvc, &r);
    for (int k = 0; k < r.ring_count; k++) {
        double expected = 1.0 * (1 + 0.25 * std::cos(2 * k * hvc));
        EXPECT_NEAR(vector_distance(tube_ring_point(&r, k, 3), &r.centres[k]), expected, 1e-9) << k;
    }
    EXPECT_NEAR(r.final_hvb, 2 * M_PI, 1e-9);
    free_tube_rings(&r);
}

// The step at the seam: the signed angle, about the closing segment, from the last ring's matched
// point (carried into the closing ring's plane) to the closing ring's point 0.
double seam_step(const TubeRings& q) {
    int last = q.ring_count - 1, closing = q.ring_count;
    Vec3 t, a, b;
    subtract_vectors(&t, &q.centres[closing], &q.centres[last]);
    normalize_vector(&t, &t);
    subtract_vectors(&a, tube_ring_point(&q, closing, 0), &q.centres[closing]);
    subtract_vectors(&b, tube_ring_point(&q, last, q.seam), &q.centres[last]);
    double along = dot_product(&b, &t);
    b = {b.x - along * t.x, b.y - along * t.y, b.z - along * t.z};
    Vec3 bxa;
    cross_product(&bxa, &b, &a);
    return std::atan2(dot_product(&bxa, &t), dot_product(&a, &b));
}

TEST(TubeGeometry, ClosingRingRepeatsTheFirstAndTheTwistFixRemovesTheStep) {
    struct {
        int beads, nseg, ncurve;
        double twist;
    } cases[] = {{48, 12, 3, 0}, {48, 12, 3, 10}, {48, 12, 3, -10}, {30, 8, 5, 0}, {90, 16, 2, 3}, {48, 40, 4, 0}};
    for (const auto& c : cases) {
        build_test_knot({{trefoil(c.beads), true}});
        Tables t(c.nseg);
        TubeSettings s = settings(t, c.nseg, c.ncurve, 0.9);
        s.twist = c.twist;
        TubeRings r;
        build_tube_rings(0, 0, c.beads - 1, true, &s, 0, &r);
        for (int i = 0; i < c.nseg; i++)
            ASSERT_NEAR(vector_distance(tube_ring_point(&r, r.ring_count, i), tube_ring_point(&r, 0, i)), 0, 1e-12);
        ASSERT_TRUE(r.twist_measured);
        double before = seam_step(r);
        int points = c.ncurve * c.beads;
        EXPECT_GT(std::fabs(before), 0.01) << c.beads;  // this knot's frame does come back turned
        EXPECT_LE(std::fabs(before), M_PI / c.nseg + 1e-9);  // the seam search leaves at most half a segment
        EXPECT_NEAR(r.best_twist, std::fabs(before) * 1000 / points, 1e-9);
        EXPECT_TRUE(r.test_twist == r.best_twist || r.test_twist == -r.best_twist);
        // The twist fix: the twist in force plus the measured test twist closes the tube.
        s.twist = c.twist + r.test_twist;
        TubeRings fixed;
        build_tube_rings(0, 0, c.beads - 1, true, &s, 0, &fixed);
        double after = seam_step(fixed);
        EXPECT_LT(std::fabs(after), std::fabs(before) / 50) << c.beads << " " << c.nseg << " " << c.twist;
        EXPECT_LT(fixed.best_twist, r.best_twist / 50);
        // Every seam point of the last ring lies next to its closing-ring partner as in the other
        // bands: no skewed faces at the seam.
        double seam_edge = 0, inner_edge = 0;
        for (int i = 0; i < c.nseg; i++) {
            seam_edge += vector_distance(tube_ring_point(&fixed, fixed.ring_count - 1, (i + fixed.seam) % c.nseg),
                                         tube_ring_point(&fixed, fixed.ring_count, i));
            inner_edge += vector_distance(tube_ring_point(&fixed, 1, i), tube_ring_point(&fixed, 2, i));
        }
        EXPECT_LT(seam_edge, 1.5 * inner_edge);
        free_tube_rings(&r);
        free_tube_rings(&fixed);
    }
}

TEST(TubeGeometry, PlanarLoopsCloseWithoutTwist) {
    std::vector<Vec3> circle;
    for (int i = 0; i < 24; i++) circle.push_back({5 * std::cos(2 * M_PI * i / 24), 5 * std::sin(2 * M_PI * i / 24), 2});
    build_test_knot({{circle, true}});
    Tables t(12);
    TubeSettings s = settings(t, 12, 3, 0.9);
    TubeRings r;
    build_tube_rings(0, 0, 23, true, &s, 0, &r);
    EXPECT_EQ(r.seam, 0);
    EXPECT_NEAR(r.best_twist, 0, 1e-6);
    free_tube_rings(&r);
}

TEST(TubeGeometry, SeamOffsetSearchAndAlignment) {
    Vec3 ring[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    Vec3 near1 = {0.1, 0.9, 0}, tie = {0.5, 0.5, 0};
    EXPECT_EQ(seam_offset(ring, &near1, 4, 0, 0, 0), 1);
    EXPECT_EQ(seam_offset(ring, &tie, 4, 0, 0, 0), 0);  // the first minimum wins
    EXPECT_EQ(seam_offset(ring, &near1, 4, 1, 0, 0), 0);
    EXPECT_EQ(seam_offset(ring, &near1, 4, 0, 1, 3), 3);
    EXPECT_EQ(seam_offset(ring, &near1, 4, 0, 1, -1), 3);  // kept inside the ring
    EXPECT_EQ(seam_offset(ring, &near1, 4, 0, 1, 9), 1);
}

TEST(TubeGeometry, OpenComponentsGetEndSectionsAndCaps) {
    std::vector<Vec3> line;
    for (int i = 0; i < 10; i++) line.push_back({static_cast<double>(i), 0.3 * std::sin(i), 0});
    build_test_knot({{line, false}});
    Tables t(6);
    for (int ncurve : {1, 3, 4, 9}) {
        TubeSettings s = settings(t, 6, ncurve, 0.5);
        TubeRings r;
        build_tube_rings(0, 1, 8, true, &s, 0, &r);
        int sections = ncurve < 4 ? 2 : ncurve / 2;
        // Both sections and the inner corners; the first point only starts the path.
        EXPECT_EQ(r.ring_count, 2 * sections + 8 * ncurve - 1) << ncurve;
        EXPECT_EQ(r.has_closing, 0);
        EXPECT_EQ(r.start_cap_ring, 0);
        EXPECT_EQ(r.end_cap_ring, r.ring_count - 1);
        // The start ring sits on the first bead, the end ring on the last one.
        EXPECT_NEAR(vector_distance(&r.centres[0], &line[0]), 0, 1e-12);
        EXPECT_NEAR(vector_distance(&r.centres[r.ring_count - 1], &line[9]), 0, 1e-12);
        free_tube_rings(&r);
    }
}

TEST(TubeGeometry, CoincidentBeadsDropPointsWithoutFailing) {
    std::vector<Vec3> p = trefoil(12);
    p[5] = p[4];
    p[6] = p[4];
    build_test_knot({{p, true}});
    Tables t(12);
    TubeSettings s = settings(t, 12, 3, 0.9);
    TubeRings r;
    build_tube_rings(0, 0, 11, true, &s, 0, &r);
    EXPECT_GT(r.dropped_points, 0);
    EXPECT_EQ(r.ring_count + r.dropped_points, 3 * 12);
    for (int k = 0; k < (r.ring_count + 1) * 12; k++) ASSERT_TRUE(std::isfinite(r.points[k].x));
    free_tube_rings(&r);
    // A component whose beads all coincide builds no ring and nothing to close.
    build_test_knot({{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, true}});
    build_tube_rings(0, 0, 2, true, &s, 0, &r);
    EXPECT_EQ(r.ring_count, 0);
    EXPECT_EQ(r.has_closing, 0);
    free_tube_rings(&r);
}

// Overlapped windows place a window's points partly on the framing thread, while it waits for a
// slow consumer, and the rest on the consumer's side: either way every ring handed to the consumer,
// and the closing ring left at the end, holds the exact points (and normals, when read) of the
// whole tube built at once, on one thread or several, closed or open, with or without twist.
TEST(TubeGeometry, OverlappedWindowsPlaceThePointsOfTheWholeTube) {
    struct Case {
        bool closed;
        double twist;
        bool normals;
        int threads, delay_us;
    } cases[] = {{true, 0, false, 4, 0},  {true, 0, false, 4, 300}, {true, 35, true, 4, 300},
                 {false, 0, true, 1, 300}, {false, 20, false, 4, 0}, {true, 0, true, 1, 0}};
    const std::vector<Vec3> knot_points = trefoil(400);
    struct Seen {
        std::vector<Vec3> points, normals;
        int nseg = 0, delay_us = 0;
        bool normals_read = false;
    };
    for (const Case& c : cases) {
        set_parallel_threads(c.threads);
        std::vector<Vec3> p = knot_points;
        build_test_knot({{p, c.closed}});
        Tables t(12);
        TubeSettings s = settings(t, 12, 5, 0.4);
        s.twist = c.twist;
        const int start = c.closed ? 0 : 1, end = c.closed ? 399 : 398;
        TubeRings whole, room;
        build_tube_rings(0, start, end, true, &s, 0, &whole);
        Seen seen;
        seen.nseg = 12;
        seen.delay_us = c.delay_us;
        seen.normals_read = c.normals;
        auto bands = [](const TubeRings* r, int from, int to, void* context) {
            Seen& w = *static_cast<Seen*>(context);
            if (w.delay_us) std::this_thread::sleep_for(std::chrono::microseconds(w.delay_us));
            for (int k = w.points.empty() ? from - 1 : from; k < to; k++) {
                w.points.insert(w.points.end(), tube_ring_point(r, k, 0), tube_ring_point(r, k, 0) + w.nseg);
                if (w.normals_read)
                    w.normals.insert(w.normals.end(), r->normals + k * w.nseg, r->normals + (k + 1) * w.nseg);
            }
        };
        stream_tube_rings(0, start, end, true, &s, 0, &room, TubeRingWindow{64, bands, &seen, true, nullptr, c.normals});
        const char* what = c.closed ? "closed" : "open";
        ASSERT_EQ(seen.points.size(), static_cast<size_t>(whole.ring_count) * 12) << what << " " << c.delay_us;
        ASSERT_EQ(room.has_closing, whole.has_closing);
        const size_t all = static_cast<size_t>(whole.ring_count) * 12;
        EXPECT_EQ(std::memcmp(seen.points.data(), whole.points, all * sizeof(Vec3)), 0) << what << " " << c.delay_us;
        if (c.normals) {
            EXPECT_EQ(std::memcmp(seen.normals.data(), whole.normals, all * sizeof(Vec3)), 0) << what << " " << c.delay_us;
        }
        // The last ring and the closing ring stay in the room for the caller's closing band.
        const int last = room.ring_count - 1;
        EXPECT_EQ(std::memcmp(tube_ring_point(&room, last, 0), tube_ring_point(&whole, whole.ring_count - 1, 0),
                              (whole.has_closing ? 24 : 12) * sizeof(Vec3)),
                  0)
            << what;
        EXPECT_EQ(room.seam, whole.seam);
        free_tube_rings(&whole);
        free_tube_rings(&room);
    }
    set_parallel_threads(0);
}

}  // namespace

namespace {

// What a stream of a tube hands over, with what it leaves in the room at the end.
struct StreamedTube {
    std::vector<Vec3> points, normals, closing;
    int seam = 0, twist_measured = 0, dropped = 0, has_closing = 0;
    double best = 0, test = 0, final_hvb = 0;
};

StreamedTube stream_whole_tube(int component, int start, int end, const TubeSettings& s, double hvc, bool normals,
                               int window = 64) {
    struct Seen {
        StreamedTube* out;
        int nseg;
        bool normals;
    };
    StreamedTube t;
    Seen seen{&t, s.nseg, normals};
    auto bands = [](const TubeRings* r, int from, int to, void* context) {
        Seen& w = *static_cast<Seen*>(context);
        for (int k = w.out->points.empty() ? from - 1 : from; k < to; k++) {
            w.out->points.insert(w.out->points.end(), tube_ring_point(r, k, 0), tube_ring_point(r, k, 0) + w.nseg);
            if (w.normals)
                w.out->normals.insert(w.out->normals.end(), r->normals + k * w.nseg, r->normals + (k + 1) * w.nseg);
        }
    };
    TubeRings room;
    stream_tube_rings(component, start, end, true, &s, hvc, &room, TubeRingWindow{window, bands, &seen, true, nullptr, normals});
    if (room.has_closing)
        t.closing.assign(tube_ring_point(&room, room.ring_count, 0), tube_ring_point(&room, room.ring_count, 0) + s.nseg);
    t.seam = room.seam;
    t.twist_measured = room.twist_measured;
    t.best = room.best_twist;
    t.test = room.test_twist;
    t.final_hvb = room.final_hvb;
    t.dropped = room.dropped_points;
    t.has_closing = room.has_closing;
    free_tube_rings(&room);
    return t;
}

bool same_bytes(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0);
}

void expect_same_tube(const StreamedTube& a, const StreamedTube& b, const char* what) {
    EXPECT_TRUE(same_bytes(a.points, b.points)) << what;
    EXPECT_TRUE(same_bytes(a.normals, b.normals)) << what;
    EXPECT_TRUE(same_bytes(a.closing, b.closing)) << what;
    EXPECT_EQ(a.seam, b.seam) << what;
    EXPECT_EQ(a.has_closing, b.has_closing) << what;
    EXPECT_EQ(a.twist_measured, b.twist_measured) << what;
    EXPECT_EQ(std::memcmp(&a.best, &b.best, sizeof a.best), 0) << what;
    EXPECT_EQ(std::memcmp(&a.test, &b.test, sizeof a.test), 0) << what;
    EXPECT_EQ(std::memcmp(&a.final_hvb, &b.final_hvb, sizeof a.final_hvb), 0) << what;
    EXPECT_EQ(a.dropped, b.dropped) << what;
}

// The closing that measure_tube_closing finds from the frames alone is the one the whole tube's
// build gives, bit for bit; and inside a KeptTubeFramesScope the twist fix's chain is kept, so a
// stream of the same path with the fixed twist takes it and hands over the very rings of a stream
// that frames the tube afresh: twisted or not, a modulated radius, dropped points, several
// windows, one component of a link.
TEST(TubeGeometry, KeptFramesGiveTheRingsOfAFreshChain) {
    struct Case {
        const char* what;
        int beads, nseg, ncurve;
        double twist;
        int vcn;
        bool coincident, link, normals;
    } cases[] = {{"plain", 300, 12, 3, 0, 0, false, false, false},
                 {"twisted", 300, 12, 3, 35, 0, false, false, true},
                 {"modulated radius", 200, 9, 5, -12, 3, false, false, true},
                 {"coincident beads", 120, 12, 3, 0, 0, true, false, false},
                 {"one point a bead", 500, 8, 1, 4, 0, false, false, false},
                 {"second of a link", 150, 12, 3, 6, 0, false, true, false}};
    for (const Case& c : cases) {
        std::vector<Vec3> p = trefoil(c.beads);
        if (c.coincident) p[7] = p[8] = p[6];
        std::vector<TestComponent> comps;
        if (c.link) comps.push_back({trefoil(40), true});
        comps.push_back({p, true});
        build_test_knot(comps);
        const int component = c.link ? 1 : 0;
        const int start = knot.component_table[component].first_bead, end = knot.component_table[component].last_bead;
        Tables t(c.nseg);
        TubeSettings s = settings(t, c.nseg, c.ncurve, 0.7);
        s.twist = c.twist;
        s.vcn = c.vcn;
        const double hvc = 2 * M_PI / (c.ncurve * c.beads);
        TubeRings whole;
        build_tube_rings(component, start, end, true, &s, hvc, &whole);
        StreamedTube kept, fresh;
        {
            KeptTubeFramesScope scope;
            TubeClosing closing;
            ASSERT_TRUE(measure_tube_closing(component, start, end, &s, hvc, &closing)) << c.what;
            const size_t n = static_cast<size_t>(c.nseg), last = static_cast<size_t>(whole.ring_count - 1);
            EXPECT_EQ(closing.ring_count, whole.ring_count) << c.what;
            EXPECT_EQ(std::memcmp(closing.last_points, whole.points + last * n, n * sizeof(Vec3)), 0) << c.what;
            EXPECT_EQ(std::memcmp(closing.closing_points, whole.points + (last + 1) * n, n * sizeof(Vec3)), 0) << c.what;
            EXPECT_EQ(closing.seam, whole.seam) << c.what;
            EXPECT_EQ(closing.test_twist, whole.test_twist) << c.what;
            EXPECT_EQ(closing.final_hvb, whole.final_hvb) << c.what;
            // The twist fix's outcome, as the writer then meshes the tube.
            s.twist += closing.test_twist;
            ASSERT_TRUE(tube_frames_kept(component, start, end, &s)) << c.what;
            const long reused = tube_frames_reused;
            kept = stream_whole_tube(component, start, end, s, hvc, c.normals);
            EXPECT_EQ(tube_frames_reused, reused + 1) << c.what;
        }
        // Gone with the scope: a later twist fix runs the chain again.
        EXPECT_FALSE(tube_frames_kept(component, start, end, &s)) << c.what;
        TubeClosing chain;
        const long reused = tube_frames_reused;
        ASSERT_TRUE(measure_tube_closing(component, start, end, &s, hvc, &chain)) << c.what;
        EXPECT_EQ(tube_frames_reused, reused) << c.what;
        EXPECT_EQ(chain.ring_count, whole.ring_count) << c.what;
        fresh = stream_whole_tube(component, start, end, s, hvc, c.normals);
        ASSERT_GT(fresh.points.size(), static_cast<size_t>(c.nseg) * 64 * 3) << c.what;  // several windows
        expect_same_tube(kept, fresh, c.what);
        free_tube_rings(&whole);
    }
}

// The second set of arrays that overlapped windows swap with the room's is kept from tube to tube:
// tubes of more, then fewer, then more points a ring, or of longer, then shorter, then longer
// windows, each get room for all their points and centres.
TEST(TubeGeometry, OverlappedWindowsOfTubesOfChangingRingSizes) {
    build_test_knot({{trefoil(150), true}});
    const int sizes[][2] = {{12, 200}, {6, 64}, {9, 64}, {16, 200}, {5, 64}, {12, 300}};
    for (const auto& size : sizes) {
        const int nseg = size[0];
        Tables t(nseg);
        TubeSettings s = settings(t, nseg, 3, 0.7);
        TubeRings whole;
        build_tube_rings(0, 0, 149, true, &s, 0, &whole);
        const StreamedTube streamed = stream_whole_tube(0, 0, 149, s, 0, true, size[1]);
        std::vector<Vec3> points(whole.points, whole.points + static_cast<size_t>(whole.ring_count) * nseg);
        EXPECT_TRUE(same_bytes(streamed.points, points)) << nseg << " " << size[1];
        free_tube_rings(&whole);
    }
}

// Kept frames serve only the path they were made from: a bead moved without any notice (as a
// relaxation step moves them), the corner weight or the points per bead changed, another bead range,
// or a knot_changed between the twist fix and the writer, and the writer frames the tube afresh.
TEST(TubeGeometry, KeptFramesAreNotServedStale) {
    struct Change {
        const char* what;
        void (*apply)(TubeSettings* s, int* start, int* end);
    } changes[] = {
        {"bead moved", [](TubeSettings*, int*, int*) { knot.bead_positions[17].z += 1e-9; }},
        {"corner weight", [](TubeSettings* s, int*, int*) { s->bezcpp = 0.5; }},
        {"points per bead", [](TubeSettings* s, int*, int*) { s->ncurve = 4; }},
        {"bead range", [](TubeSettings*, int*, int* end) { *end -= 1; }},
        {"knot changed", [](TubeSettings*, int*, int*) { knot_changed(); }},
    };
    for (const Change& change : changes) {
        build_test_knot({{trefoil(200), true}});
        Tables t(12);
        TubeSettings s = settings(t, 12, 3, 0.7);
        int start = 0, end = 199;
        KeptTubeFramesScope scope;
        TubeClosing closing;
        ASSERT_TRUE(measure_tube_closing(0, start, end, &s, 0, &closing));
        ASSERT_TRUE(tube_frames_kept(0, start, end, &s));
        s.twist = closing.test_twist;
        change.apply(&s, &start, &end);
        EXPECT_FALSE(tube_frames_kept(0, start, end, &s)) << change.what;
        const long reused = tube_frames_reused;
        const StreamedTube written = stream_whole_tube(0, start, end, s, 0, true);
        EXPECT_EQ(tube_frames_reused, reused) << change.what;
        // Nor is a second twist fix given the old closing.
        TubeClosing again;
        ASSERT_TRUE(measure_tube_closing(0, start, end, &s, 0, &again));
        // The tube framed afresh, with nothing kept.
        knot_changed();
        TubeRings whole;
        build_tube_rings(0, start, end, true, &s, 0, &whole);
        std::vector<Vec3> points(whole.points, whole.points + static_cast<size_t>(whole.ring_count) * 12);
        EXPECT_TRUE(same_bytes(written.points, points)) << change.what;
        EXPECT_EQ(std::memcmp(again.last_points, whole.points + static_cast<size_t>(whole.ring_count - 1) * 12,
                              12 * sizeof(Vec3)),
                  0)
            << change.what;
        EXPECT_TRUE(std::memcmp(&again.test_twist, &whole.test_twist, sizeof(double)) == 0) << change.what;
        free_tube_rings(&whole);
    }
}

// A command's own build of a tube's whole rings answers a stop and leaves no rings, whether it runs
// the frame chain or takes the frames kept for the path; a build outside such a command (the
// screen's draw) does not poll and makes every ring.
TEST(TubeGeometry, AStoppedCommandBuildLeavesNoRings) {
    build_test_knot({{trefoil(1200), true}});
    Tables t(12);
    TubeSettings s = settings(t, 12, 3, 0.7);
    TubeRings whole;
    build_tube_rings(0, 0, 1199, true, &s, 0, &whole);
    for (const bool kept : {false, true}) {
        KeptTubeFramesScope scope;
        if (kept) {
            TubeClosing closing;
            ASSERT_TRUE(measure_tube_closing(0, 0, 1199, &s, 0, &closing));
            ASSERT_TRUE(tube_frames_kept(0, 0, 1199, &s));
        }
        const long reused = tube_frames_reused;
        TubeRings stopped, unasked;
        install_interrupt_check([] { return 1; });
        {
            TubeRingsAnswerStops answer_stops;
            build_tube_rings(0, 0, 1199, true, &s, 0, &stopped);
        }
        build_tube_rings(0, 0, 1199, true, &s, 0, &unasked);
        install_interrupt_check(check_user_interrupt);
        EXPECT_EQ(stopped.ring_count, 0) << kept;
        EXPECT_EQ(unasked.ring_count, whole.ring_count) << kept;
        EXPECT_EQ(tube_frames_reused, reused + (kept ? 2 : 0)) << kept;
        free_tube_rings(&stopped);
        free_tube_rings(&unasked);
    }
    free_tube_rings(&whole);
}

// Frames made on the chain's own thread while the caller places rings from them: the rings
// placed before and after the chain's end are a whole build's, bit for bit, the closing and the
// kept frames too; a path whose coincident beads drop points ends with fewer rings than its bound.
// Until the chain ends its kept frames are its own.
TEST(TubeGeometry, FramesInFlightGiveTheRingsOfAWholeBuild) {
    struct Case {
        const char* what;
        int beads;
        double twist;
        int vcn;
        bool coincident;
        bool kept_before = false;  // the path's frames kept by a chain before the flight's
    } cases[] = {{"plain", 1500, 0, 0, false},
                 {"twisted, modulated radius", 900, 23, 3, false},
                 {"coincident beads", 700, 0, 0, true},
                 {"fewer rings than a progress step", 20, 5, 0, false},
                 {"frames kept before", 1500, 7, 0, false, true}};
    for (const Case& c : cases) {
        std::vector<Vec3> p = trefoil(c.beads);
        if (c.coincident) p[7] = p[8] = p[6];
        build_test_knot({{p, true}});
        Tables t(12);
        TubeSettings s = settings(t, 12, 3, 0.7);
        s.twist = c.twist;
        s.vcn = c.vcn;
        const double hvc = 2 * M_PI / (3 * c.beads);
        TubeRings whole;
        build_tube_rings(0, 0, c.beads - 1, true, &s, hvc, &whole);
        const size_t n = 12;
        KeptTubeFramesScope scope;
        if (c.kept_before) {
            TubeClosing closing;
            ASSERT_TRUE(measure_tube_closing(0, 0, c.beads - 1, &s, hvc, &closing)) << c.what;
            ASSERT_TRUE(tube_frames_kept(0, 0, c.beads - 1, &s)) << c.what;
        }
        KeptFramesInFlight flight;
        ASSERT_TRUE(flight.start(0, 0, c.beads - 1, &s, hvc)) << c.what;
        EXPECT_EQ(flight.ring_bound(), 3 * c.beads + 1) << c.what;
        // The first rings, most likely while the chain is still making later ones.
        const int early = std::min(256, whole.ring_count);
        if (!flight.wait_for(early) || flight.closes()) {
            std::vector<Vec3> points(static_cast<size_t>(early) * n);
            place_kept_tube_rings(flight.rings(), 0, early, points.data(), nullptr);
            EXPECT_EQ(std::memcmp(points.data(), whole.points, points.size() * sizeof(Vec3)), 0) << c.what;
        }
        // A look at the kept frames from another thread (a command run inside the writer's
        // interrupt poll) waits for the chain's end: it finds them whole.
        EXPECT_TRUE(tube_frames_kept(0, 0, c.beads - 1, &s)) << c.what;
        EXPECT_TRUE(flight.wait_for(0)) << c.what;
        ASSERT_TRUE(flight.closes()) << c.what;
        EXPECT_EQ(flight.framed(), whole.ring_count) << c.what;
        EXPECT_EQ(c.coincident, whole.ring_count < 3 * c.beads) << c.what;
        ASSERT_TRUE(flight.finish()) << c.what;
        const KeptTubeRings& r = flight.rings();
        EXPECT_EQ(r.ring_count, whole.ring_count) << c.what;
        EXPECT_EQ(r.closing.seam, whole.seam) << c.what;
        std::vector<Vec3> points(static_cast<size_t>(whole.ring_count + 1) * n);
        place_kept_tube_rings(r, 0, whole.ring_count + 1, points.data(), nullptr);
        EXPECT_EQ(std::memcmp(points.data(), whole.points, points.size() * sizeof(Vec3)), 0) << c.what;
        EXPECT_TRUE(tube_frames_kept(0, 0, c.beads - 1, &s)) << c.what;
        free_tube_rings(&whole);
    }
}

}  // namespace
