// Transformations of the knot against their mathematics: rotations and alignments preserve
// distances and orientation, reflections reverse it and undo themselves, maps with neutral
// arguments change nothing, fits and scales give the boxes they promise, the natural-size search
// ends on one of its candidate scales; the crossing stand-in and the knot routines of the
// geometry helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/geometry.h"
#include "model/knot_memory.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "dynamics/relax.h"
#include "invariants/crossing_services.h"
#include "model/knot_measures.h"
#include "knot_fixture.h"
#include "model/knot_arrays.h"
#include "model/transformations.h"
#include "tests/scratch_folder.h"

namespace {
using namespace relax_test;

class Transformations : public ::testing::Test {
  protected:
    int saved_graphics = 0;
    void SetUp() override {
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        set_default_parameters();
        reset_transformation_state();
        for (int& s : rotation_senses) s = 0;
        saved_axes.saved = 0;
        print_centre_offset = 0;
        run_and_capture("nop");  // registers the commands once
        // Room for the constructions, as start-up reserves it.
        if (knot.bead_capacity < 2000) allocate_beads(2000, 1);
        if (knot.component_capacity < 100) allocate_components(100, 1);
    }
    void TearDown() override { graphics_enabled = saved_graphics; }
};

// An irregular two-component knot: no symmetry hides a wrong map.
void build_irregular_knot() {
    build_test_knot({chain({{0.3, -1.2, 0.7}, {2.1, 0.4, -0.5}, {1.7, 2.2, 1.3}, {-0.6, 1.1, 2.4}, {-1.4, -0.3, 0.2}}, true),
                     chain({{4.0, 1.0, -1.0}, {5.5, 0.5, 0.0}, {4.5, 2.5, 1.5}}, false)});
}

std::vector<Vec3> positions() { return std::vector<Vec3>(knot.bead_positions, knot.bead_positions + knot.bead_count); }

std::vector<double> pairwise_distances() {
    std::vector<double> d;
    for (int i = 0; i < knot.bead_count; i++)
        for (int j = i + 1; j < knot.bead_count; j++) d.push_back(vector_distance(&knot.bead_positions[i], &knot.bead_positions[j]));
    return d;
}

// The signed volume spanned by beads 1, 2, 3 seen from bead 0: its sign is the orientation.
double signed_volume() {
    Vec3 a, b, c, ab;
    subtract_vectors(&a, &knot.bead_positions[1], &knot.bead_positions[0]);
    subtract_vectors(&b, &knot.bead_positions[2], &knot.bead_positions[0]);
    subtract_vectors(&c, &knot.bead_positions[3], &knot.bead_positions[0]);
    cross_product(&ab, &a, &b);
    return dot_product(&ab, &c);
}

void expect_same_positions(const std::vector<Vec3>& want, double tol) {
    ASSERT_EQ(static_cast<int>(want.size()), knot.bead_count);
    for (int i = 0; i < knot.bead_count; i++) {
        EXPECT_NEAR(knot.bead_positions[i].x, want[i].x, tol) << "bead " << i;
        EXPECT_NEAR(knot.bead_positions[i].y, want[i].y, tol) << "bead " << i;
        EXPECT_NEAR(knot.bead_positions[i].z, want[i].z, tol) << "bead " << i;
    }
}

TEST_F(Transformations, RigidMotionsPreserveDistancesAndOrientation) {
    struct Case {
        const char* line;
        int component;  // the component that moves, -1 for the whole knot
    } cases[] = {
        {"about x 37", -1},          {"about y -123.5", -1},       {"about z 1/3", -1},
        {"about xb 71 0", 0},        {"about yc 200 last", 1},     {"about zf 45 1", 1},
        {"rotsense x left; about x 80", -1}, {"rotsense z L; about zc 13 0", 0},
        {"align axes", -1},          {"align ncaxes", -1},         {"align triangle 0 2 4", -1},
        {"align stick 1", -1},       {"align cyl 2 1 -2 0.5", -1}, {"align bead 3", -1},
        {"centre mass", -1},         {"translate 1 -2 3", -1},     {"translate to 1 1 1", -1},
        {"translate bead 2 0 0 0", -1}, {"translate 1 2 3 1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        for (int& s : rotation_senses) s = 0;
        build_irregular_knot();
        int first = 0, last = knot.bead_count - 1;
        if (c.component >= 0) first = knot.component_table[c.component].first_bead, last = knot.component_table[c.component].last_bead;
        std::vector<Vec3> start = positions();
        double volume = signed_volume();
        run_and_capture(c.line);
        for (int a = first; a <= last; a++)
            for (int b = a + 1; b <= last; b++)
                EXPECT_NEAR(vector_distance(&knot.bead_positions[a], &knot.bead_positions[b]), vector_distance(&start[a], &start[b]), 1e-9);
        EXPECT_NEAR(signed_volume(), volume, 1e-9);  // beads 0..3: a proper motion keeps the sign and the size
        for (int b = 0; b < knot.bead_count; b++) {
            if (c.component >= 0 && (b < first || b > last)) {
                EXPECT_EQ(knot.bead_positions[b].x, start[b].x) << "bead " << b << " of another component moved";
            }
        }
    }
}

TEST_F(Transformations, RotationTurnsVelocitiesAndKeepsItsCentre) {
    build_irregular_knot();
    for (int b = 0; b < knot.bead_count; b++) knot.bead_velocities[b] = {1.0 * b, 0.5, -0.25 * b};
    std::vector<Vec3> before_v(knot.bead_velocities, knot.bead_velocities + knot.bead_count);
    Vec3 centre_before;
    component_centre(&centre_before, 0);
    ASSERT_TRUE(rotate_component_about(0, 'y', 2, 90.0));
    Vec3 centre_after;
    component_centre(&centre_after, 0);
    EXPECT_NEAR(vector_distance(&centre_before, &centre_after), 0.0, 1e-12);
    for (int b = knot.component_table[0].first_bead; b <= knot.component_table[0].last_bead; b++) {
        // A quarter turn about y: (z, x) -> (-x, z).
        EXPECT_NEAR(knot.bead_velocities[b].z, -before_v[b].x, 1e-12);
        EXPECT_NEAR(knot.bead_velocities[b].x, before_v[b].z, 1e-12);
        EXPECT_NEAR(knot.bead_velocities[b].y, before_v[b].y, 1e-12);
    }
    for (int b = knot.component_table[1].first_bead; b <= knot.component_table[1].last_bead; b++)
        EXPECT_EQ(knot.bead_velocities[b].x, before_v[b].x);  // the other component did not turn
    EXPECT_FALSE(rotate_component_about(0, 'w', 0, 90.0));
    EXPECT_FALSE(rotate_component_about(7, 'x', 0, 90.0));
}

TEST_F(Transformations, ReversedSenseUndoesTheTurn) {
    build_irregular_knot();
    std::vector<Vec3> start = positions();
    for (int k = 0; k < 3; k++) {
        const std::string line = std::string("about ") + "xyz"[k] + " 33";
        run_and_capture(line);
        rotation_senses[k] = 1;
        run_and_capture(line);
        rotation_senses[k] = 0;
    }
    expect_same_positions(start, 1e-12);
}

TEST_F(Transformations, ReflectionsReverseOrientationAndUndoThemselves) {
    struct Case {
        const char* letters;
        int flips;  // reflections made: the orientation changes when odd
        bool self_inverse;
    } cases[] = {{"x", 1, true},   {"y", 1, true},    {"z", 1, true}, {"xy", 2, true}, {"xyz", 3, true},
                 {"gxG", 1, true}, {"gyzG", 2, true}, {"r", 1, true}, {"rr", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        build_irregular_knot();
        std::vector<Vec3> start = positions();
        std::vector<double> distances = pairwise_distances();
        double volume = signed_volume();
        set_seed_raw(12345);  // the same random planes both times
        reflect_knot(c.letters);
        std::vector<double> after = pairwise_distances();
        for (size_t k = 0; k < distances.size(); k++) EXPECT_NEAR(after[k], distances[k], 1e-9);
        EXPECT_NEAR(signed_volume(), c.flips % 2 ? -volume : volume, 1e-9);
        if (!c.self_inverse) continue;  // two different planes make a rotation, not its own inverse
        set_seed_raw(12345);
        reflect_knot(c.letters);
        expect_same_positions(start, 1e-9);
    }
}

TEST_F(Transformations, ReflectionOfOneComponentAndTheRandomLetters) {
    build_irregular_knot();
    std::vector<Vec3> start = positions();
    reflect_knot("z", 1, "", 2);
    for (int b = 0; b < 5; b++) EXPECT_EQ(knot.bead_positions[b].z, start[b].z);
    for (int b = 5; b < 8; b++) EXPECT_EQ(knot.bead_positions[b].z, -start[b].z);
    // Q flips each coordinate with probability one half, the same flips for every bead: over many
    // tries all eight patterns show up, and the knot's shape is always kept.
    int seen = 0;
    set_seed_raw(7);
    for (int k = 0; k < 200; k++) {
        build_irregular_knot();
        reflect_knot("Q");
        const Vec3& p = knot.bead_positions[0];  // starts at (0.3, -1.2, 0.7)
        int pattern = (p.x < 0 ? 1 : 0) | (p.y > 0 ? 2 : 0) | (p.z < 0 ? 4 : 0);
        seen |= 1 << pattern;
        const Vec3& q = knot.bead_positions[7];  // starts at (4.5, 2.5, 1.5)
        EXPECT_EQ(q.x < 0, p.x < 0);
        EXPECT_EQ(q.y < 0, p.y > 0);
    }
    EXPECT_EQ(seen, 0xff);
}

TEST_F(Transformations, NeutralArgumentsLeaveTheKnotAsItWas) {
    const char* const lines[] = {"swirl y 0", "swirl x 0", "stretch x -1 1 1", "stretch z 3 -3 1", "skew x 1",
                                 "skew 1",    "scale 1",   "scale 1 1 1",       "scale 1 1 1 0",   "translate 0 0 0",
                                 "about x 360", "about z 1/1", "reflect xx", "reflect gG", "warp sannulus 1",
                                 "warp ann2ann 1 2 1 2", "fitto radius 0"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        build_irregular_knot();
        std::vector<Vec3> start = positions();
        std::string out = run_and_capture(line);
        if (std::string(line) == "fitto radius 0") {
            // Radius 0 would collapse the knot onto its centre: refused, the knot kept.
            EXPECT_EQ(out, " *** `0' is not a finite, non-zero number\n");
            expect_same_positions(start, 0);
            continue;
        }
        EXPECT_EQ(out, "");
        expect_same_positions(start, 1e-9);
    }
}

TEST_F(Transformations, SwirlKeepsHeightsAndRadiiAboutItsAxis) {
    build_irregular_knot();
    std::vector<Vec3> start = positions();
    run_and_capture("swirl z 40");
    for (int b = 0; b < knot.bead_count; b++) {
        const Vec3 &p = knot.bead_positions[b], &q = start[b];
        EXPECT_NEAR(p.z, q.z, 1e-12);
        EXPECT_NEAR(std::hypot(p.x, p.y), std::hypot(q.x, q.y), 1e-12);
    }
    EXPECT_EQ(swirl_axis.z, 1.0);
    run_and_capture("swirl a -40");  // the same axis, back again
    expect_same_positions(start, 1e-9);
}

TEST_F(Transformations, StretchIsMonotoneAlongItsAxis) {
    build_irregular_knot();
    std::vector<Vec3> start = positions();
    run_and_capture("stretch y 2 0 3");
    // The slab 0..2 is stretched from its side at 2: beyond 2 nothing moves, and the order of the
    // beads along y is kept.
    for (int a = 0; a < knot.bead_count; a++) {
        if (start[a].y > 2) {
            EXPECT_EQ(knot.bead_positions[a].y, start[a].y);
        }
        for (int b = 0; b < knot.bead_count; b++) {
            if (start[a].y < start[b].y) {
                EXPECT_LT(knot.bead_positions[a].y, knot.bead_positions[b].y);
            }
        }
        EXPECT_EQ(knot.bead_positions[a].x, start[a].x);
    }
}

struct Box {
    Vec3 hi, lo;
};
Box box() {
    Box b;
    bounding_box(&b.hi, &b.lo);
    return b;
}

TEST_F(Transformations, FitsAndScalesGiveTheirBoxes) {
    struct Case {
        const char* line;
        Vec3 half;    // the half-extents after the line
        bool centred; // the box centre at the origin
    } cases[] = {
        // The knot's box: x -1.4 .. 5.5, y -1.2 .. 2.5, z -1 .. 2.4 (half-extents 3.45, 1.85, 1.7).
        {"fitto", {1.5, 1.5 * 1.85 / 3.45, 1.5 * 1.7 / 3.45}, true},
        {"fitto 2.5", {2.5, 2.5 * 1.85 / 3.45, 2.5 * 1.7 / 3.45}, true},
        {"fitto y 2", {2 * 3.45 / 1.85, 2, 2 * 1.7 / 1.85}, true},
        {"fitto npz 1", {3.45, 1.85, 1}, true},
        {"fitto npx 0.5", {0.5, 1.85, 1.7}, true},
        {"scale 1 2 3", {3.45, 3.7, 5.1}, false},
        {"scale -2", {6.9, 3.7, 3.4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        build_irregular_knot();
        run_and_capture(c.line);
        Box b = box();
        EXPECT_NEAR((b.hi.x - b.lo.x) / 2, c.half.x, 1e-12);
        EXPECT_NEAR((b.hi.y - b.lo.y) / 2, c.half.y, 1e-12);
        EXPECT_NEAR((b.hi.z - b.lo.z) / 2, c.half.z, 1e-12);
        if (c.centred) {
            EXPECT_NEAR(b.hi.x + b.lo.x, 0, 1e-12);
            EXPECT_NEAR(b.hi.y + b.lo.y, 0, 1e-12);
            EXPECT_NEAR(b.hi.z + b.lo.z, 0, 1e-12);
        }
    }
    build_irregular_knot();
    scale_to_fit(0, 99);  // flag 0: the size is 1.5 whatever is passed
    Box b = box();
    EXPECT_NEAR(b.hi.x, 1.5, 1e-12);
    scale_to_fit(1, 4);
    b = box();
    EXPECT_NEAR(b.hi.x, 4, 1e-12);
}

TEST_F(Transformations, MeasureFitsRefuseKnotsWithoutTheMeasure) {
    // A triangle has no pair of non-adjacent segments: no smallest distance, no thickness.
    build_test_knot({chain({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true)});
    std::vector<Vec3> start = positions();
    EXPECT_EQ(run_and_capture("fitto mindist 1"), " *** can't fit because there are no non-adjacent segments\n");
    EXPECT_EQ(run_and_capture("fitto thickness 1"), " *** can't fit because there are no non-adjacent segments\n");
    expect_same_positions(start, 0);
    // All beads in one place: no length to fit.
    build_test_knot({chain({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, true)});
    EXPECT_EQ(run_and_capture("fitto length 2"), "");
    EXPECT_EQ(run_and_capture("fitto avlength 2"), "");
    for (int b = 0; b < 4; b++) EXPECT_TRUE(std::isfinite(knot.bead_positions[b].x));
}

TEST_F(Transformations, DegenerateAlignmentsAreRefusedBeforeAnythingMoves) {
    // Three beads on a line span no plane; a zero-length cylinder and a zero target have no direction.
    build_test_knot({chain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {5, 3, 1}}, true)});
    std::vector<Vec3> start = positions();
    EXPECT_EQ(run_and_capture("align triangle 0 1 2"), " *** bad values for parameters\n");
    EXPECT_EQ(run_and_capture("align stick 2"), " *** Bad value for cylinder number.\n");
    EXPECT_EQ(run_and_capture("align cyl 0 0 0 0"), " *** bad values for parameters\n");
    expect_same_positions(start, 0);
}

TEST_F(Transformations, NaturalSizeEndsOnACandidateScale) {
    build_test_knot({ring(24, 2.0)});
    params.verbose = 0;
    params.Drawing = 1;
    const double start = vector_length(&knot.bead_positions[0]);
    run_and_capture("fitto natsize 0.5 2 3");  // the candidates 0.5, 1 and 2
    const double ratio = vector_length(&knot.bead_positions[0]) / start;
    EXPECT_TRUE(std::fabs(ratio - 0.5) < 1e-9 || std::fabs(ratio - 1.0) < 1e-9 || std::fabs(ratio - 2.0) < 1e-9) << ratio;
    EXPECT_TRUE(memo_entry_exists(".natsize"));
    EXPECT_EQ(params.Drawing, 1);
    EXPECT_EQ(knot.bead_count, 24);
    // The same search with a step count out of range changes nothing.
    std::vector<Vec3> before = positions();
    EXPECT_EQ(run_and_capture("fitto natsize 0.5 2 109"), " *** Bad value of `109' for number of steps\n");
    expect_same_positions(before, 0);
}

TEST_F(Transformations, TheWritheOfTheStandInFollowsTheMirror) {
    std::string built = run_and_capture("torus 2 3");
    ASSERT_EQ(knot.bead_count, 80) << built;
    int w = linking_numbers_and_writhe(0, 1, 0, 0, "", "", 0);
    EXPECT_EQ(std::abs(w), 3);  // a trefoil diagram from the torus construction: three crossings of one sign
    std::vector<Vec3> start = positions();
    reflect_knot("z");
    EXPECT_EQ(linking_numbers_and_writhe(0, 1, 0, 0, "", "", 0), -w);
    reflect_knot("W");  // mirrors back exactly when the writhe is negative
    if (w > 0) expect_same_positions(start, 0);
    double u = 0, v = 0;
    EXPECT_TRUE(crossing_info(0, 0, &u, &v, nullptr));
    EXPECT_FALSE(crossing_info(0, -1, &u, &v, nullptr));
}

// ---- Knot routines of the geometry helpers ----

TEST_F(Transformations, TriadRayTestDrawsTheRotatedRay) {
    std::string dir_pattern = scratch_base() + "/qx-triad-XXXXXX";
    char* dir = &dir_pattern[0];
    ASSERT_NE(mkdtemp(dir), nullptr);
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    FILE* f = std::fopen("rtriad.k", "w");
    // Lines 2, 5 and 8 hold the axes: here the frame turned a quarter about z.
    std::fputs("triad\n0 1 0\nx\nx\n-1 0 0\nx\nx\n0 0 1\nend\n", f);
    std::fclose(f);
    f = std::fopen("rays.dat", "w");
    std::fputs("n1 2 3\n", f);
    std::fclose(f);
    std::string out = run_and_capture("nop");
    captured_output.clear();
    capture_output = 1;
    run_triad_ray_test();
    capture_output = 0;
    out = captured_output;
    EXPECT_NE(out.find("rotated triad: (0.000000, 1.000000, 0.000000), (-1.000000, 0.000000, 0.000000), (0.000000, 0.000000, 1.000000)\n"),
              std::string::npos);
    EXPECT_NE(out.find("normal crossing\n"), std::string::npos);
    // q = (e1.p, e2.p, e3.p) = (2, -1, 3) and d = 1.08 (0, 0, 1): a line from q - d to q + d.
    ASSERT_GE(knot.bead_count, 2);
    const Vec3& first = knot.bead_positions[0];
    const Vec3& last = knot.bead_positions[knot.bead_count - 1];
    EXPECT_NEAR(first.x, 2, 1e-6);
    EXPECT_NEAR(first.y, -1, 1e-6);
    EXPECT_NEAR(first.z, 3 - 1.08, 1e-6);
    EXPECT_NEAR(last.z, 3 + 1.08, 1e-6);
    std::remove("rtriad.k");
    std::remove("rays.dat");
    ASSERT_EQ(chdir(old), 0);
    rmdir(dir);
}

}  // namespace
