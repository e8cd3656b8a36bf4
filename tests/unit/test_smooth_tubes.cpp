// Smooth tubes through the draw hooks, headless: the faces of the cached ring arrays are those of
// the point-by-point emitter, every face corner lies at the tube radius from the path, the rings
// are rebuilt exactly when the beads or a tube setting change, the twist fix closes the seam, the
// per-component style letters, the trough section and the ring limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_flags.h"
#include "model/knot_arrays.h"
#include "render/colour/component_style.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "model/draw_mode.h"
#include "render/tubes/smooth_tubes.h"
#include "mesh/tube_settings.h"
#include "render/tubes/tube_styles.h"
#include "tests/unit/knot_test_support.h"

namespace {

struct Face {
    Vec3 v[4], n[4];
};
std::vector<Face> faces;
Face current;
int corner = 0, strays = 0;

void on_normal(const double* n) {
    if (corner < 4) current.n[corner] = {n[0], n[1], n[2]};
}
void on_vertex(const double* p) {
    if (corner < 4) current.v[corner] = {p[0], p[1], p[2]};
    corner++;
}
void on_begin_quads() { corner = 0; }
void on_end_quads() {
    if (corner != 4) strays++;
    faces.push_back(current);
}
void nothing() {}

const DrawHooks kFaceRecorder = {on_normal,      on_vertex,    nothing, nothing, on_begin_quads,
                                 on_end_quads,   nothing,      nothing, nothing, nothing};

std::vector<Vec3> trefoil(int n, double scale = 1) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n, r = 6 + 3 * std::cos(3 * t);
        p.push_back({scale * r * std::cos(2 * t), scale * r * std::sin(2 * t), -3 * scale * std::sin(3 * t)});
    }
    return p;
}

std::vector<Vec3> wavy_line(int n) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; i++) p.push_back({1.0 * i, std::sin(0.7 * i), 0.5 * std::cos(0.4 * i)});
    return p;
}

std::string run(const char* line) {
    captured_output.clear();
    execute_command_line(line);
    return captured_output;
}

struct SmoothTubeDraw : ::testing::Test {
    Parameters saved_params;
    int saved_mode = 0, saved_graphics = 0;
    void SetUp() override {
        if (!command_exists("trough")) register_all_commands();
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        saved_params = params;
        saved_mode = knot_drawing_mode;
        set_default_parameters();
        init_default_draw_hooks();
        set_max_par_nseg(40);
        set_draw_method("nothing");
        knot_drawing_mode = 1;
        tube_ring_cache_enabled = 1;
        per_component_tube_resolution = 0;
        multi_valued_cylinders = 0;
        first_tube_component = 0;
        last_tube_component = 1000000000;
        capture_output = 1;
        record();
    }
    void TearDown() override {
        capture_output = 0;
        captured_output.clear();
        set_draw_method("nothing");
        knot_drawing_mode = saved_mode;
        params = saved_params;
        graphics_enabled = saved_graphics;
        tube_ring_cache_enabled = 1;
    }
    static void record() {
        faces.clear();
        strays = 0;
        draw_hooks = kFaceRecorder;
    }
};

TEST_F(SmoothTubeDraw, RingArraysEmitTheFacesOfThePointByPointEmitter) {
    struct {
        int nseg, ncurve;
        double twist;
    } cases[] = {{12, 3, 0}, {7, 4, 25}, {3, 1, 0}, {16, 6, -8}};
    build_test_knot({{trefoil(30), true}, {wavy_line(9), false}, {trefoil(11, 0.5), true}});
    for (const auto& c : cases) {
        params.nsegments = c.nseg;
        params.ncurve = c.ncurve;
        params.twist = c.twist;
        std::vector<Face> runs[2];
        double best[2], test[2], hvb[2];
        for (int k = 0; k < 2; k++) {
            // PanicAllow keeps the point-by-point emitter (it reports each null step).
            params.PanicAllow = k;
            record();
            draw_knot();
            runs[k] = faces;
            best[k] = params.best_twist;
            test[k] = params.test_twist;
            hvb[k] = params.HVB;
        }
        ASSERT_EQ(runs[0].size(), runs[1].size()) << c.nseg << " " << c.ncurve;
        EXPECT_EQ(runs[0].size(), static_cast<size_t>(c.nseg * c.ncurve * (30 + 11)) +
                                      static_cast<size_t>(c.nseg) * (2 * (c.ncurve < 4 ? 2 : c.ncurve / 2) + 7 * c.ncurve - 2));
        for (size_t f = 0; f < runs[0].size(); f++)
            for (int i = 0; i < 4; i++) {
                ASSERT_EQ(vector_distance(&runs[0][f].v[i], &runs[1][f].v[i]), 0) << f << " " << i;
                ASSERT_EQ(vector_distance(&runs[0][f].n[i], &runs[1][f].n[i]), 0) << f << " " << i;
            }
        EXPECT_EQ(best[0], best[1]);
        EXPECT_EQ(test[0], test[1]);
        EXPECT_EQ(hvb[0], hvb[1]);
        EXPECT_EQ(strays, 0);
    }
}

// Each corner minus the tube radius along its normal is a point of the path, and the two corners
// of a face on the same ring give the same path point.
TEST_F(SmoothTubeDraw, EveryFaceCornerLiesAtTheTubeRadiusFromThePath) {
    build_test_knot({{trefoil(40), true}, {wavy_line(12), false}});
    for (double radius : {0.9, 0.3}) {
        params.sradius = radius;
        record();
        draw_knot();
        ASSERT_FALSE(faces.empty());
        for (const Face& f : faces) {
            Vec3 centre[4];
            for (int i = 0; i < 4; i++) {
                ASSERT_NEAR(vector_length(&f.n[i]), 1, 1e-12);
                centre[i] = {f.v[i].x - radius * f.n[i].x, f.v[i].y - radius * f.n[i].y, f.v[i].z - radius * f.n[i].z};
            }
            ASSERT_NEAR(vector_distance(&centre[0], &centre[1]), 0, 1e-9);
            ASSERT_NEAR(vector_distance(&centre[2], &centre[3]), 0, 1e-9);
            ASSERT_GT(vector_distance(&centre[0], &centre[2]), 0);
        }
    }
}

TEST_F(SmoothTubeDraw, RingsAreRebuiltOnlyWhenTheirInputsChange) {
    build_test_knot({{trefoil(24), true}, {trefoil(20, 0.5), true}});
    draw_knot();
    long builds = tube_ring_builds;
    std::vector<Face> first = faces;
    record();
    draw_knot();
    EXPECT_EQ(tube_ring_builds, builds);  // the same knot and settings: both tubes from the cache
    ASSERT_EQ(faces.size(), first.size());
    EXPECT_EQ(vector_distance(&faces[100].v[2], &first[100].v[2]), 0);
    // A moved bead rebuilds its own component only, and the faces follow it.
    knot.bead_positions[3].z += 0.5;
    record();
    draw_knot();
    EXPECT_EQ(tube_ring_builds, builds + 1);
    EXPECT_NE(vector_distance(&faces[3 * 3 * 12].v[0], &first[3 * 3 * 12].v[0]), 0);
    builds = tube_ring_builds;
    struct {
        const char* line;
    } changes[] = {{"sradius = 0.5"}, {"nsegments = 8"}, {"ncurve = 4"}, {"twist = 3"}, {"bezcpp = 0.5"},
                   {"vcn = 2"},       {"match = 1"},     {"atw = 1"}};
    for (const auto& c : changes) {
        run(c.line);
        draw_knot();
        EXPECT_EQ(tube_ring_builds, builds + 2) << c.line;
        builds = tube_ring_builds;
    }
    tube_ring_cache_enabled = 0;
    draw_knot();
    EXPECT_EQ(tube_ring_builds, builds + 2);
}

// The twist fix gives each closed component the twist that closes its tube: drawn with it, the
// seam band is no more skewed than the other bands, and what is left to measure is tiny.
TEST_F(SmoothTubeDraw, TheTwistFixClosesTheSeam) {
    build_test_knot({{trefoil(48), true}, {trefoil(30, 0.6), true}});
    // The turn, about the path, between the two rings a band joins: corner 0 and corner 3 of each
    // face, taken from their path points and compared across the band's axis.
    auto band_turn = [](size_t first_face) {
        double sum = 0;
        for (size_t i = 0; i < 12; i++) {
            const Face& f = faces[first_face + i];
            Vec3 c0, c3, axis, a, b;
            for (int k : {0, 3}) {
                Vec3& c = k == 0 ? c0 : c3;
                c = {f.v[k].x - 0.9 * f.n[k].x, f.v[k].y - 0.9 * f.n[k].y, f.v[k].z - 0.9 * f.n[k].z};
            }
            subtract_vectors(&axis, &c3, &c0);
            normalize_vector(&axis, &axis);
            subtract_vectors(&a, &f.v[0], &c0);
            subtract_vectors(&b, &f.v[3], &c3);
            double da = dot_product(&a, &axis), db = dot_product(&b, &axis);
            a = {a.x - da * axis.x, a.y - da * axis.y, a.z - da * axis.z};
            b = {b.x - db * axis.x, b.y - db * axis.y, b.z - db * axis.z};
            sum += std::acos(std::fmin(1.0, dot_product(&a, &b) / (vector_length(&a) * vector_length(&b))));
        }
        return sum / 12;
    };
    auto seam_skew = [&](int component_faces_end) {
        return band_turn(static_cast<size_t>(component_faces_end - 12)) /
               std::fmax(1e-9, band_turn(static_cast<size_t>(component_faces_end - 24)));
    };
    draw_knot();
    double best_before = params.best_twist;
    EXPECT_GT(seam_skew(48 * 3 * 12), 3);
    run("twfix");
    EXPECT_EQ(params.itw, 1);
    for (int i = 0; i < 2; i++) {
        first_tube_component = last_tube_component = i;
        record();
        draw_knot();
        EXPECT_LT(params.best_twist, best_before / 20) << i;
        EXPECT_LT(seam_skew(static_cast<int>(faces.size())), 1.5) << i;
        EXPECT_DOUBLE_EQ(params.twist, knot.component_table[i].twist);
    }
    first_tube_component = 0;
    last_tube_component = 1000000000;
}

// A tube the fix has closed is found closed again: once a fix leaves a step too small for the
// closing's measure to resolve (each fix leaves about 1/(path points) of the step before), the next
// fix keeps the twist bit for bit and so does every later one, and the draws after them take their
// rings from the cache. A coarse knot, fine ones and a link, whose first component starts from the
// last one's twist and so settles a fix later.
TEST_F(SmoothTubeDraw, TheTwistFixSettlesOnATwistItKeeps) {
    struct {
        std::vector<TestComponent> knot;
        int settled_by;  // the fix that finds the twist of the one before
    } cases[] = {
        {{{trefoil(48), true}}, 4},
        {{{trefoil(4000), true}}, 3},
        {{{trefoil(20000), true}}, 3},
        {{{trefoil(900), true}, {trefoil(500, 0.6), true}}, 4},
    };
    for (size_t k = 0; k < std::size(cases); k++) {
        build_test_knot(cases[k].knot);
        params.twist = 0;
        params.itw = 0;
        auto twists = [] {
            std::vector<double> t;
            for (int i = 0; i < knot.component_count; i++) t.push_back(knot.component_table[i].twist);
            return t;
        };
        std::vector<double> before, now;
        int fix = 0;
        do {
            before = now;
            run("twfix");
            now = twists();
        } while (now != before && ++fix < 10);
        EXPECT_LE(fix + 1, cases[k].settled_by) << k;
        record();
        draw_knot();
        long builds = tube_ring_builds;
        for (int again = 0; again < 5; again++) {
            run("twfix");
            EXPECT_EQ(twists(), now) << k << " " << again;
            record();
            draw_knot();
        }
        EXPECT_EQ(tube_ring_builds, builds) << k;
    }
}

TEST_F(SmoothTubeDraw, ComponentStyleLetters) {
    build_test_knot({{trefoil(10), true}, {trefoil(8), true}, {wavy_line(5), false}});
    std::strcpy(knot.component_table[0].drawing_letters, "s");
    std::strcpy(knot.component_table[1].drawing_letters, "cqz");
    std::strcpy(knot.component_table[2].drawing_letters, "sxb");
    knot.component_table[1].cylinder_radius = 0.25;
    draw_knot_by_component();
    // Component 0: its tube; 1: one cylinder per segment at its own radius; 2: the open tube (the
    // trough and the bead spheres go to GL only).
    int open_faces = 12 * (2 * 2 + 3 * 3 - 2);
    ASSERT_EQ(faces.size(), static_cast<size_t>(12 * 3 * 10 + 12 * 8 + open_faces));
    const Face& cyl = faces[12 * 3 * 10];
    const Vec3& a = knot.bead_positions[knot.component_table[1].first_bead];
    Vec3 d;
    subtract_vectors(&d, &cyl.v[0], &a);
    EXPECT_NEAR(vector_length(&d), 0.25, 1e-9);
    EXPECT_EQ(params.dirty, 0);
    // Hidden components stay hidden.
    knot.component_table[0].attributes |= kComponentHidden;
    record();
    draw_knot_by_component();
    EXPECT_EQ(faces.size(), static_cast<size_t>(12 * 8 + open_faces));
}

TEST_F(SmoothTubeDraw, TroughSectionsAndRingTables) {
    std::vector<Vec3> two = {{0, 0, 0}, {1, 0, 0}};
    build_test_knot({{two, true}});
    EXPECT_NE(run("trough xsect").find("bad value of `2' for number of beads"), std::string::npos);
    build_test_knot({{std::vector<Vec3>(1001, Vec3{1, 2, 3}), true}});
    EXPECT_NE(run("trough x").find("bad value of `1001' for number of beads"), std::string::npos);
    build_test_knot({{wavy_line(5), false}});
    EXPECT_EQ(run("trough xsect"), "current knot with 5 beads installed as trough cross section\n");
    ASSERT_EQ(trough_section.points.size(), 5u);
    EXPECT_TRUE(trough_section.open);
    EXPECT_NEAR(trough_section.points[2].x, 0.2, 1e-12);
    EXPECT_EQ(run("trough nothing"), "");
}

TEST_F(SmoothTubeDraw, RingLimits) {
    params.nsegments = 12;
    captured_output.clear();
    set_max_par_nseg(2);
    EXPECT_NE(captured_output.find("the value of 2 is unacceptable"), std::string::npos);
    EXPECT_EQ(tube_limits.around, 40);
    captured_output.clear();
    set_max_par_nseg(8);
    EXPECT_EQ(params.nsegments, 8);
    EXPECT_EQ(captured_output, "maximum allowable value for nseg set to 8\n");
    EXPECT_DOUBLE_EQ(ring_cos[8], 1.0);
    EXPECT_NEAR(ring_sin[2], 1.0, 1e-12);
    set_max_par_nseg(40);
    captured_output.clear();
    set_max_par_ncur(0);
    EXPECT_EQ(captured_output, "");
    set_max_par_ncur(80);
    EXPECT_EQ(captured_output, "maximum allowable value for ncur set to 80\n");
    EXPECT_EQ(tube_limits.along, 80);
    set_max_par_ncur(60);
}

}  // namespace
