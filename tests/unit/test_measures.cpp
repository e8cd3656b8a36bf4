// The spatial measures against the mathematics: the exact Gauss linking integral is the linking
// number, a planar curve has writhe 0, the average crossing number bounds the crossing number from
// above and is what random views see on average, the measures are invariant under rigid motions and
// scale as lengths; the thickness searches on configurations whose answer is known by hand; and
// the sphere piercings of chords and circles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "construct/torus.h"
#include "dynamics/energy.h"
#include "core/command.h"
#include "core/files.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parallel.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/interrupt_check.h"
#include "core/runtime.h"
#include "invariants/crossings.h"
#include "invariants/exact_gauss_kernel.h"
#include "invariants/measures.h"
#include "knot_test_support.h"
#include "model/knot_measures.h"
#include "output_capture.h"
#include "model/segment_iterators.h"
#include "tests/scratch_folder.h"
#include "ui/windows/ui_services.h"

void register_measure_commands();
void register_stats_command();
void register_crossing_commands();

namespace {

class MeasureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            register_crossing_commands();
            register_measure_commands();
            register_stats_command();
            registered = true;
        }
        set_default_parameters();
        params.verbose = 0;
        graphics_enabled = 0;
        secure_mode = 0;
        set_xing_projection_index(kXingZ);
        build_test_knot({});
    }
    void TearDown() override { capture_output = 0; }

    void torus(int p, int q, int beads) {
        select_torus_functions(0);
        construct_torus_knot("", p, q, beads, 3, 0.0, 0.0, 0.0, 0.0);
    }
    // Three trefoils of 50 beads refined twentyfold, side by side, the third open.
    void three_refined_trefoils();
};

std::vector<Vec3> circle(Vec3 centre, double r, int axis, int n) {
    std::vector<Vec3> pts;
    for (int k = 0; k < n; k++) {
        double t = 2 * M_PI * k / n, a = r * std::cos(t), b = r * std::sin(t);
        Vec3 p = centre;
        if (axis == 2) p.x += a, p.y += b;  // in the xy plane
        if (axis == 1) p.x += a, p.z += b;  // in the xz plane
        pts.push_back(p);
    }
    return pts;
}

// The linking values print_pairwise_gauss_linking prints, by pair.
std::vector<double> pairwise_linking() {
    std::string out;
    {
        CaptureOutput capture;
        print_pairwise_gauss_linking();
        out = capture.take();
    }
    std::vector<double> values;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        int a, b;
        double v;
        if (std::sscanf(line.c_str(), "%d, %d: %lf", &a, &b, &v) == 3) values.push_back(v);
    }
    return values;
}

TEST_F(MeasureTest, ExactGaussLinkingIsTheLinkingNumber) {
    // Hopf link: each circle passes through the other's disc once.
    build_test_knot({{circle({0, 0, 0}, 1, 2, 40), true}, {circle({1, 0, 0}, 1, 1, 40), true}});
    std::vector<double> lk = pairwise_linking();
    ASSERT_EQ(lk.size(), 1u);
    EXPECT_NEAR(std::fabs(lk[0]), 1.0, 1e-6);

    // The Solomon link T(2, 4) has linking number -2 (see the torus constructor's conventions).
    torus(2, 4, 200);
    ASSERT_EQ(knot.component_count, 2);
    lk = pairwise_linking();
    ASSERT_EQ(lk.size(), 1u);
    EXPECT_NEAR(lk[0], -2.0, 1e-6);

    // Far-apart circles, and three circles of which only the first two link.
    build_test_knot({{circle({0, 0, 0}, 1, 2, 30), true},
                     {circle({1, 0, 0}, 1, 1, 30), true},
                     {circle({20, 0, 0}, 1, 2, 30), true}});
    lk = pairwise_linking();
    ASSERT_EQ(lk.size(), 3u);
    EXPECT_NEAR(std::fabs(lk[0]), 1.0, 1e-6);
    EXPECT_NEAR(lk[1], 0.0, 1e-6);
    EXPECT_NEAR(lk[2], 0.0, 1e-6);
}

TEST_F(MeasureTest, InterComponentFormsAreTwiceTheLinkingNumber) {
    torus(2, 4, 400);
    // The inter-component sum runs over unordered pairs, so it is 4 pi Lk / 2 pi = 2 Lk.
    split_gauss_linking(8);
    EXPECT_NEAR(gauss_writhe_sum, -4.0, 0.02);
}

TEST_F(MeasureTest, PlanarCurveHasExactWritheZero) {
    torus(2, 5, 150);
    for (int b = 0; b < knot.bead_count; b++) knot.bead_positions[b].z = 0;
    double acn = exact_acn_and_writhe();
    EXPECT_EQ(gauss_writhe_sum, 0.0);
    EXPECT_EQ(acn, 0.0);  // every pair is coplanar: no rounding noise is added up
}

// The pair term: the known solid angle of two perpendicular segments one above the other, with
// the writhe's sign; exactly zero for coplanar and collinear pairs (where the term once normalised
// its rounding noise into whole steradians), and tiny for nearly coplanar ones.
TEST(ExactGaussTerm, KnownAnglesAndExactZeros) {
    const double h = 0.5;
    // (-1, 0, 0)-(1, 0, 0) under (0, -1, h)-(0, 1, h): directions over a 2 x 2 square at distance h.
    EXPECT_NEAR(exact_gauss_omega(-1, 0, 0, 1, 0, 0, 0, -1, h, 0, 1, h), -4 * std::atan(1 / (h * std::sqrt(2 + h * h))),
                1e-14);
    EXPECT_NEAR(exact_gauss_omega(-1, 0, 0, 1, 0, 0, 0, 1, h, 0, -1, h), 4 * std::atan(1 / (h * std::sqrt(2 + h * h))),
                1e-14);
    struct Pair {
        double a[3], b[3], c[3], d[3];
    } zeros[] = {
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},           // one line
        {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {2, 0, 0}},           // one line, opposite ways
        {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 3, 0}},           // one plane
        {{0, 0, 5}, {1, 1, 5}, {-2, 7, 5}, {3, 1, 5}},          // a crossing in the plane z = 5
        {{0.1, 0.1, 0}, {0.3, 0.3, 1}, {0.7, 0.7, 2}, {0.9, 0.9, 0}},  // the plane x = y
    };
    for (const Pair& p : zeros)
        EXPECT_EQ(exact_gauss_omega(p.a[0], p.a[1], p.a[2], p.b[0], p.b[1], p.b[2], p.c[0], p.c[1], p.c[2], p.d[0],
                                    p.d[1], p.d[2]),
                  0.0);
    // Collinear up to rounding: three beads of one refined straight line and a fourth beyond.
    const double dir[3] = {0.3, -0.7, 0.648074069840786}, t[4] = {0.1, 0.37, 1.9, 2.6};
    double q[4][3];
    for (int k = 0; k < 4; k++)
        for (int c = 0; c < 3; c++) q[k][c] = 1.25 + t[k] * dir[c];
    EXPECT_LT(std::fabs(exact_gauss_omega(q[0][0], q[0][1], q[0][2], q[1][0], q[1][1], q[1][2], q[2][0], q[2][1], q[2][2],
                                          q[3][0], q[3][1], q[3][2])),
              1e-14);
}

TEST(ExactGaussTerm, Atan2MatchesTheLibrary) {
    const double values[] = {0.0, 1e-300, 3e-17, 1e-9, 0.01, 0.4142, 0.66, 0.6600001, 0.9999999, 1.0,
                             1.5, 2.414, 7.0, 1e8, 1e300};
    for (double y : values)
        for (double x : values)
            for (int signs = 0; signs < 4; signs++) {
                const double sy = signs & 1 ? -y : y, sx = signs & 2 ? -x : x;
                const double want = std::atan2(sy, sx), got = gauss_atan2(sy, sx);
                EXPECT_LE(std::fabs(got - want), 4.5e-16 * std::fabs(want)) << sy << " " << sx;
            }
}

TEST_F(MeasureTest, ExactAcnBoundsTheCrossingNumber) {
    struct Case {
        int p, q, crossings;
    } cases[] = {{2, 3, 3}, {2, 5, 5}, {2, 7, 7}, {3, 4, 8}};
    for (const Case& c : cases) {
        torus(c.p, c.q, 300);
        double acn = exact_acn_and_writhe();
        EXPECT_GE(acn, c.crossings) << c.p << "," << c.q;
        // The writhe of these torus curves is negative and bounded by the ACN.
        EXPECT_LE(std::fabs(gauss_writhe_sum), acn);
    }
}

TEST_F(MeasureTest, QuadraturesAgree) {
    torus(2, 3, 120);
    double mid = midpoint_gauss_acn();
    double mid_w = gauss_writhe_sum;
    EXPECT_EQ(split_gauss_acn(1), mid);
    EXPECT_EQ(gauss_writhe_sum, mid_w);
    double exact = exact_acn_and_writhe();
    double exact_w = gauss_writhe_sum;
    EXPECT_NEAR(split_gauss_acn(8), exact, 0.01 * exact);
    EXPECT_NEAR(gauss_writhe_sum, exact_w, 0.01 * std::fabs(exact_w));
    double a = 0, w = 0;
    exact_acn_writhe_pair(&a, &w);
    EXPECT_EQ(a, exact);
    EXPECT_EQ(w, exact_w);
    EXPECT_EQ(exact_writhe(), exact_w);
    // Refused split counts give 0 and say so.
    for (int s : {0, 17, -3}) {
        CaptureOutput capture;
        EXPECT_EQ(split_gauss_acn(s), 0.0);
        EXPECT_NE(capture.take().find("Bad value for number of splits."), std::string::npos);
    }
}

TEST_F(MeasureTest, ThreadCountDoesNotChangeTheSums) {
    torus(3, 5, 2000);
    set_parallel_threads(1);
    double acn1 = exact_acn_and_writhe(), w1 = gauss_writhe_sum, t1 = knot_thickness();
    ThicknessBest b1 = thickness_best;
    std::string ted1 = run_captured("ted");
    set_parallel_threads(0);
    double acn2 = exact_acn_and_writhe(), w2 = gauss_writhe_sum, t2 = knot_thickness();
    EXPECT_EQ(run_captured("ted"), ted1);
    // ted is the sum of the distances of the non-adjacent segment pairs.
    double ted = 0;
    const Vec3* p = knot.bead_positions;
    for_each_segment_pair([&](int i, int, int j, int) {
        Vec3 a, b;
        ted += closest_points_on_segments(&p[i], &p[knot.next_bead[i]], &p[j], &p[knot.next_bead[j]], &a, &b);
    });
    EXPECT_NEAR(std::stod(ted1), ted, 1e-6 * ted);
    EXPECT_EQ(acn1, acn2);
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(t1, t2);
    EXPECT_EQ(b1.first, thickness_best.first);
    EXPECT_EQ(b1.second, thickness_best.second);
}

TEST_F(MeasureTest, RandomViewsSeeTheAverageCrossingNumber) {
    torus(2, 3, 120);
    double exact = exact_acn_and_writhe();
    sRand(7);
    std::string out;
    double bf;
    {
        CaptureOutput capture;
        bf = average_crossings_bf(500, 1);
        out = capture.take();
    }
    double mean = 0, err = 0;
    int views = 0, least = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "Average xing # (bf: %d views) = %lf +- %lf   (min = %d", &views, &mean, &err,
                          &least),
              4)
        << out;
    EXPECT_EQ(views, 500);
    EXPECT_NEAR(mean, bf, 1e-6);
    EXPECT_NEAR(bf, exact, err);
    EXPECT_EQ(least, 3);  // no view shows fewer crossings than the crossing number
    EXPECT_EQ(average_crossings_bf(0, 0) > 0, true);  // 0 views means 500
}

TEST_F(MeasureTest, BridgeNumberLeavesTheKnotAsItWas) {
    torus(2, 3, 90);
    std::vector<Vec3> before(knot.bead_positions, knot.bead_positions + knot.bead_count);
    set_xing_projection_index(kXingY);
    params.silent = 0;
    sRand(3);
    double bridges = average_bridge_number(20, 5);  // more views than shown: silent meanwhile
    EXPECT_GE(bridges, 2.0);
    EXPECT_EQ(xing_projection_index(), kXingY);
    EXPECT_EQ(params.silent, 0);
    for (int b = 0; b < knot.bead_count; b++) {
        EXPECT_EQ(knot.bead_positions[b].x, before[b].x);
        EXPECT_EQ(knot.bead_positions[b].y, before[b].y);
        EXPECT_EQ(knot.bead_positions[b].z, before[b].z);
    }
    EXPECT_EQ(average_bridge_number(0, 10), 0.0);
}

// A rotation (about a skew axis), a translation and a scale by 2.5.
void move_and_scale(double scale) {
    double ax = 0.3, ay = -0.5, az = 0.81, n = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= n, ay /= n, az /= n;
    double c = std::cos(1.1), s = std::sin(1.1), t = 1 - c;
    double m[9] = {t * ax * ax + c,      t * ax * ay - s * az, t * ax * az + s * ay,
                   t * ax * ay + s * az, t * ay * ay + c,      t * ay * az - s * ax,
                   t * ax * az - s * ay, t * ay * az + s * ax, t * az * az + c};
    for (int b = 0; b < knot.bead_count; b++) {
        Vec3 p = knot.bead_positions[b];
        knot.bead_positions[b] = {scale * (m[0] * p.x + m[1] * p.y + m[2] * p.z) + 3,
                                  scale * (m[3] * p.x + m[4] * p.y + m[5] * p.z) - 7,
                                  scale * (m[6] * p.x + m[7] * p.y + m[8] * p.z) + 1};
    }
}

TEST_F(MeasureTest, MeasuresAreInvariantUnderRigidMotionsAndScaleAsLengths) {
    torus(2, 5, 160);
    double acn = exact_acn_and_writhe(), w = gauss_writhe_sum;
    double thick = knot_thickness();
    double length = total_knot_length();
    move_and_scale(2.5);
    EXPECT_NEAR(exact_acn_and_writhe(), acn, 1e-9 * acn);
    EXPECT_NEAR(gauss_writhe_sum, w, 1e-9 * std::fabs(w));
    EXPECT_NEAR(knot_thickness(), 2.5 * thick, 1e-9 * thick);
    EXPECT_NEAR(total_knot_length(), 2.5 * length, 1e-9 * length);
}

TEST_F(MeasureTest, ThicknessOfKnownConfigurations) {
    // A triangle has only adjacent segments.
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true}});
    EXPECT_EQ(knot_thickness(), 1e18);
    EXPECT_EQ(thickness_best.first, -1);
    EXPECT_EQ(thickness_best.second, -1);
    EXPECT_EQ(inverse_thickness(), 1e-18);
    // The command shows no value for it (the bound is no thickness) and sets no tube radius.
    if (!command_exists("thickness")) register_all_commands();
    const double cradius = params.cradius;
    for (const char* line : {"thickness", "thickness full", "thickness alt", "thickness setcyl"}) {
        const std::string out = run_captured(line);
        EXPECT_NE(out.find("no two segments"), std::string::npos) << line << ": " << out;
        EXPECT_EQ(out.find("1000000000"), std::string::npos) << line << ": " << out;
    }
    EXPECT_EQ(params.cradius, cradius);

    // Two parallel unit-spaced segments overlapping along their length.
    build_test_knot({{{{0, 0, 0}, {4, 0, 0}}, false}, {{{1, 1, 0}, {3, 1, 0}}, false}});
    EXPECT_DOUBLE_EQ(knot_thickness(), 1.0);
    EXPECT_DOUBLE_EQ(athickness_value(), 1.0);

    // b wholly past a's far end along a counts only in the other order.
    ThicknessBest best;
    thickness_pair_test({0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, -1, 0}, &best, 0, 1);
    EXPECT_EQ(best.separation, 1e18);
    thickness_pair_test({2, 1, 0}, {2, -1, 0}, {0, 0, 0}, {1, 0, 0}, &best, 1, 0);
    EXPECT_DOUBLE_EQ(best.separation, 1.0);
    EXPECT_EQ(best.first, 1);
    EXPECT_EQ(best.second, 0);

    // With one component the two searches agree.
    torus(2, 3, 100);
    EXPECT_EQ(athickness_value(), knot_thickness());
}

TEST_F(MeasureTest, ThicknessAgreesWithBruteForce) {
    torus(3, 4, 240);
    double t = knot_thickness();
    double brute = 1e18;
    for_each_segment_pair([&](int i, int, int j, int) {
        ThicknessBest b;
        const Vec3* p = knot.bead_positions;
        thickness_pair_test(p[i], p[knot.next_bead[i]], p[j], p[knot.next_bead[j]], &b, i, j);
        thickness_pair_test(p[j], p[knot.next_bead[j]], p[i], p[knot.next_bead[i]], &b, j, i);
        if (b.separation < brute) brute = b.separation;
    });
    EXPECT_EQ(t, brute);
}

// A random walk of n unit steps (crumpled, closing with one long edge), shifted by dx.
TestComponent crumpled(int n, unsigned seed, bool closed, double dx = 0) {
    sRand(seed);
    TestComponent c;
    c.closed = closed;
    Vec3 p{dx, 0, 0};
    for (int k = 0; k < n; k++) {
        c.points.push_back(p);
        Vec3 u;
        random_unit_vector(&u);
        p = Vec3{p.x + u.x, p.y + u.y, p.z + u.z};
    }
    return c;
}

// Beads on a square lattice (a grid of straight strands one unit apart): many pairs at exactly
// the least distance, so the pair kept shows the order of the search.
TestComponent lattice_strand(int rows, int per_row) {
    TestComponent c;
    for (int r = 0; r < rows; r++)
        for (int k = 0; k < per_row; k++) c.points.push_back(Vec3{r % 2 ? per_row - 1.0 - k : 1.0 * k, 1.0 * r, 0});
    c.closed = false;
    return c;
}

// The beads of the knot now made, each edge cut into `pieces` equal straight pieces (as refine
// does): long straight runs, where a segment's neighbours along the chain lie exactly in line.
TestComponent refined_copy(int pieces, bool closed = true) {
    TestComponent c;
    const int n = knot.bead_count;
    const Vec3* p = knot.bead_positions;
    for (int b = 0; b < (closed ? n : n - 1); b++) {
        const Vec3 &a = p[b], &e = p[(b + 1) % n];
        for (int k = 0; k < pieces; k++) {
            const double t = 1.0 * k / pieces;
            c.points.push_back(Vec3{a.x + t * (e.x - a.x), a.y + t * (e.y - a.y), a.z + t * (e.z - a.z)});
        }
    }
    c.closed = closed;
    return c;
}

// A knot of the table, refined as a user would, through the commands.
void table_knot(const char* knot_line, const char* refine_line) {
    if (!command_exists("refine")) register_all_commands();
    run_captured(knot_line);
    run_captured(refine_line);
}

// The beads of the knot now made, each bead given `copies` times (edges of length 0).
TestComponent doubled_copy(int copies) {
    TestComponent c;
    for (int b = 0; b < knot.bead_count; b++)
        for (int k = 0; k < copies; k++) c.points.push_back(knot.bead_positions[b]);
    return c;
}

// An open straight line of 3000 beads along x, each place taken by `copies` beads in turn.
TestComponent straight_line(int copies) {
    TestComponent c;
    for (int k = 0; k < 3000; k++) c.points.push_back(Vec3{0.001 * (k / copies), 0, 0});
    c.closed = false;
    return c;
}

void MeasureTest::three_refined_trefoils() {
    torus(2, 3, 50);
    TestComponent a = refined_copy(20), b = refined_copy(20), o = refined_copy(20, false);
    for (Vec3& v : b.points) v.x += 5.2;
    for (Vec3& v : o.points) v.y += 5.3;
    build_test_knot({a, b, o});
}

// The tree search gives the all-pairs search's separation, pair and points to the last bit, on
// knots and links crumpled and smooth, sparse and refined far below their thickness, open and
// closed, with ties, edges of length 0, straight lines and a long closing edge.
TEST_F(MeasureTest, ThicknessSearchIsTheAllPairsThickness) {
    struct Case {
        const char* name;
        std::function<void()> build;
    } cases[] = {
        {"crumpled closed walk", [] { build_test_knot({crumpled(3000, 7, true)}); }},
        {"crumpled open walks, linked", [] { build_test_knot({crumpled(1500, 8, false), crumpled(1500, 9, true, 2)}); }},
        {"torus knot, 600 beads", [this] { torus(2, 5, 600); }},
        {"torus knot, 6000 beads", [this] { torus(3, 4, 6000); }},
        {"torus knot, 4000 beads", [this] { torus(2, 3, 4000); }},
        {"lattice of strands, ties", [] { build_test_knot({lattice_strand(30, 40)}); }},
        {"table knot 7, refined to 3000 beads", [] { table_knot("knot number 7", "refine nbeads 3000"); }},
        {"table knot 20, refined to 8000 beads", [] { table_knot("knot number 20", "refine nbeads 8000"); }},
        {"trefoil, 100 beads", [this] { torus(2, 3, 100); }},
        {"trefoil, 1000 beads", [this] { torus(2, 3, 1000); }},
        {"trefoil, 10000 beads", [this] { torus(2, 3, 10000); }},
        {"trefoil of 200 refined to 10000", [this] { torus(2, 3, 200); build_test_knot({refined_copy(50)}); }},
        {"trefoil of 60 refined to 6000", [this] { torus(2, 3, 60); build_test_knot({refined_copy(100)}); }},
        {"open trefoil, refined", [this] { torus(2, 3, 100); build_test_knot({refined_copy(40, false)}); }},
        {"trefoil, every bead twice", [this] { torus(2, 3, 1500); build_test_knot({doubled_copy(2)}); }},
        {"straight line", [] { build_test_knot({straight_line(1)}); }},
        {"straight line, coincident beads", [] { build_test_knot({straight_line(3)}); }},
        {"three refined trefoils, one open", [this] { three_refined_trefoils(); }},
        {"two torus knots side by side",
         [this] {
             torus(2, 3, 1200);
             std::vector<Vec3> a(knot.bead_positions, knot.bead_positions + knot.bead_count), b = a;
             for (Vec3& v : b) v.x += 5.5;
             build_test_knot({{a, true}, {b, true}});
         }},
    };
    for (const Case& c : cases) {
        c.build();
        const double grid = knot_thickness();
        const ThicknessBest from_grid = thickness_best;
        const double pairs = all_pairs_knot_thickness();
        const ThicknessBest& p = thickness_best;
        EXPECT_EQ(grid, pairs) << c.name;
        EXPECT_EQ(grid < 1e18, std::strcmp(c.name, "straight line") != 0) << c.name;
        EXPECT_EQ(from_grid.first, p.first) << c.name;
        EXPECT_EQ(from_grid.second, p.second) << c.name;
        EXPECT_EQ(0, std::memcmp(&from_grid.on_first, &p.on_first, sizeof(Vec3))) << c.name;
        EXPECT_EQ(0, std::memcmp(&from_grid.on_second, &p.on_second, sizeof(Vec3))) << c.name;
    }
}

// The minimum distance between non-adjacent segments: its tree search against the walk over
// every pair, on what users make.
class MinimumDistanceSearch : public MeasureTest {};

// A chain of beads at the given points, shifted by (dx, dy, 0).
TestComponent shifted(const std::vector<Vec3>& points, bool closed, double dx, double dy) {
    TestComponent c;
    for (const Vec3& v : points) c.points.push_back(Vec3{v.x + dx, v.y + dy, v.z});
    c.closed = closed;
    return c;
}

// The same distance to the bit and the same pair (the walk's first closest pair, also among many
// pairs at exactly the least distance), on any number of threads: table and torus knots at many
// densities, refined far below their thickness, links, open components, components of one, two
// and three beads, beads given twice, straight lines, and knots with no pair at all.
TEST_F(MinimumDistanceSearch, IsTheWalkOverEveryPair) {
    struct Case {
        const char* name;
        std::function<void()> build;
        bool has_pair;
    } cases[] = {
        {"empty knot", [] { build_test_knot({}); }, false},
        {"triangle", [] { build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true}}); }, false},
        {"open chain of three beads", [] { build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false}}); }, false},
        {"square", [] { build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}}); }, true},
        {"trefoil, 24 beads", [this] { torus(2, 3, 24); }, true},
        {"trefoil, 1000 beads", [this] { torus(2, 3, 1000); }, true},
        {"trefoil, 10000 beads", [this] { torus(2, 3, 10000); }, true},
        {"torus knot (2, 5), 600 beads", [this] { torus(2, 5, 600); }, true},
        {"torus knot (3, 4), 6000 beads", [this] { torus(3, 4, 6000); }, true},
        {"table knot 7, refined to 3000 beads", [] { table_knot("knot number 7", "refine nbeads 3000"); }, true},
        {"table knot 20, refined to 8000 beads", [] { table_knot("knot number 20", "refine nbeads 8000"); }, true},
        {"trefoil of 200 refined to 10000", [this] { torus(2, 3, 200); build_test_knot({refined_copy(50)}); }, true},
        {"open trefoil, refined", [this] { torus(2, 3, 100); build_test_knot({refined_copy(40, false)}); }, true},
        {"trefoil, every bead twice", [this] { torus(2, 3, 1500); build_test_knot({doubled_copy(2)}); }, true},
        {"trefoil, every bead three times", [this] { torus(2, 3, 700); build_test_knot({doubled_copy(3)}); }, true},
        {"crumpled closed walk", [] { build_test_knot({crumpled(3000, 7, true)}); }, true},
        {"lattice of strands, ties", [] { build_test_knot({lattice_strand(30, 40)}); }, true},
        {"straight line", [] { build_test_knot({straight_line(1)}); }, true},
        {"straight line, coincident beads", [] { build_test_knot({straight_line(3)}); }, true},
        {"two torus knots side by side",
         [this] {
             torus(2, 3, 1200);
             std::vector<Vec3> a(knot.bead_positions, knot.bead_positions + knot.bead_count);
             build_test_knot({shifted(a, true, 0, 0), shifted(a, true, 5.5, 0)});
         }, true},
        {"three refined trefoils, one open", [this] { three_refined_trefoils(); }, true},
        {"triangles, segments and single beads apart",
         [] {
             std::vector<TestComponent> parts;
             for (int k = 0; k < 300; k++) {
                 const double x = 2.0 * (k % 20), y = 2.0 * (k / 20);
                 if (k % 3 == 0) parts.push_back(shifted({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true, x, y));
                 else if (k % 3 == 1) parts.push_back(shifted({{0, 0, 0}, {1, 1, 0}}, k % 2 == 0, x, y));
                 else parts.push_back(shifted({{0.5, 0.5, 0}}, k % 2 == 0, x, y));
             }
             build_test_knot(parts);
         }, true},
        // Segment 0 is one away from segment 16 and from segment 24; 25 lies nearer in its box
        // but farther in fact, so a search that meets the nearest boxes first meets 24 before 16.
        {"equal distances met out of order",
         [] {
             std::vector<TestComponent> parts;
             for (int k = 0; k < 32; k++) parts.push_back(shifted({{0, 0, 0}, {1, 0, 0}}, false, 100 + 10 * k, 5));
             parts[0] = shifted({{0, 0, 0}, {1, 0, 0}}, false, 0, 0);
             parts[16] = shifted({{0, 1, 0}, {1, 1, 0}}, false, 0, 0);
             parts[24] = shifted({{0, 0, 1}, {1, 0, 1}}, false, 0, 0);
             parts[25] = shifted({{0.5, 0.5, -3.5}, {0.5, -3.5, 0.5}}, false, 0, 0);
             build_test_knot(parts);
         }, true},
        {"trefoil with a bead at NaN", [this] { torus(2, 3, 1000); knot.bead_positions[500].y = std::nan(""); }, true},
        {"trefoil with a bead at infinity", [this] { torus(2, 3, 1000); knot.bead_positions[7].z = std::numeric_limits<double>::infinity(); }, true},
        {"triangles only", [] {
             build_test_knot({shifted({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true, 0, 0),
                              shifted({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true, 0, 3)});
         }, true},
    };
    for (const Case& c : cases) {
        c.build();
        const double pairs = all_pairs_minimum_segment_distance();
        const int first = closest_pair_first, second = closest_pair_second;
        EXPECT_EQ(pairs < 1e18, c.has_pair) << c.name;
        if (!c.has_pair) {
            EXPECT_EQ(pairs, 1e18) << c.name;
            EXPECT_EQ(first, -1) << c.name;
            EXPECT_EQ(second, -1) << c.name;
        }
        for (int threads : {1, 4}) {
            set_parallel_threads(threads);
            closest_pair_first = closest_pair_second = -2;
            const double tree = minimum_segment_distance();
            EXPECT_EQ(0, std::memcmp(&tree, &pairs, sizeof(double))) << c.name << ": " << tree << " " << pairs;
            EXPECT_EQ(closest_pair_first, first) << c.name << ", " << threads << " threads";
            EXPECT_EQ(closest_pair_second, second) << c.name << ", " << threads << " threads";
        }
        set_parallel_threads(0);
    }
}

// A stopped search gives NaN and says so, and the next whole search is as before: the minimum
// distance also keeps the pair of the last whole search. Both searches now end in milliseconds on
// knots of 10^5 beads, too soon for a signal from outside to meet them running.
TEST_F(MinimumDistanceSearch, StoppedSearchGivesNaN) {
    struct Case {
        const char* name;
        double (*search)();
        const char* message;
        bool keeps_pair;
    };
    const Case cases[] = {
        {"minimum distance", minimum_segment_distance, "distance measure interrupted", true},
        {"thickness", knot_thickness, "thickness interrupted", false},
    };
    torus(2, 3, 2000);
    for (const Case& c : cases) {
        const double whole = c.search();
        const int first = closest_pair_first, second = closest_pair_second;
        install_interrupt_check([] { return 1; });
        CaptureOutput out;
        const double stopped = c.search();
        install_interrupt_check(check_user_interrupt);
        EXPECT_TRUE(std::isnan(stopped)) << c.name;
        EXPECT_NE(out.take().find(c.message), std::string::npos) << c.name;
        if (c.keeps_pair) {
            EXPECT_EQ(closest_pair_first, first) << c.name;
            EXPECT_EQ(closest_pair_second, second) << c.name;
        }
        EXPECT_EQ(c.search(), whole) << c.name;
    }
}

// A stopped Gauss integral gives NaN for the ACN and the writhe sum alike (no partial sum passes
// for the whole), and the next whole one is as before.
TEST_F(MinimumDistanceSearch, StoppedGaussIntegralsGiveNaN) {
    const struct {
        const char* name;
        double (*form)();
    } cases[] = {{"midpoint", midpoint_gauss_acn}, {"exact", exact_acn_and_writhe}};
    torus(2, 3, 2000);
    for (const auto& c : cases) {
        const double whole = c.form(), whole_writhe = gauss_writhe_sum;
        install_interrupt_check([] { return 1; });
        CaptureOutput out;
        const double stopped = c.form(), stopped_writhe = gauss_writhe_sum;
        install_interrupt_check(check_user_interrupt);
        EXPECT_TRUE(std::isnan(stopped)) << c.name;
        EXPECT_TRUE(std::isnan(stopped_writhe)) << c.name;
        EXPECT_EQ(c.form(), whole) << c.name;
        EXPECT_EQ(gauss_writhe_sum, whole_writhe) << c.name;
    }
}

TEST_F(MeasureTest, SetcylMakesTheTubesTouch) {
    torus(2, 3, 100);
    run_captured("thickness setcyl");
    EXPECT_DOUBLE_EQ(params.cyl_rad, knot_thickness() / 2);
}

TEST_F(MeasureTest, SpherePiercings) {
    // Circles about the origin of radius 2 and 0.5 never meet the unit sphere.
    for (double r : {2.0, 0.5}) {
        build_test_knot({{circle({0, 0, 0}, r, 2, 50), true}});
        EXPECT_NE(run_captured("stats pierce").find("pierces a sphere of radius 1.000000 0 times"), std::string::npos);
    }
    // Every piercing counted is written, on the sphere: chords from outside to outside (one
    // through the centre, whose first halving lands on the origin and the next exactly on the
    // sphere), segments with one end inside, a radius other than 1, and a closed polygon that
    // crosses the sphere at many places.
    ScratchFolder dir("pierce");
    ASSERT_FALSE(dir.path().empty());
    std::string path = dir / "points.txt";
    struct Case {
        std::vector<Vec3> beads;
        bool closed;
        double radius;
        int piercings;
    };
    std::vector<Vec3> star;
    for (int k = 0; k < 14; k++) {
        double r = k % 2 ? 0.5 : 2.0, t = 2 * M_PI * k / 14;
        star.push_back({r * std::cos(t), r * std::sin(t), 0.1 * (k % 3)});
    }
    const Case cases[] = {
        {{{-3, 0.2, 0.1}, {3, 0.2, 0.1}}, false, 1, 2},
        {{{-2, 0, 0}, {2, 0, 0}}, false, 1, 2},
        {{{0, -4, 0}, {0, 4, 0}}, false, 2, 2},
        {{{0, 0, 0}, {3, 0, 0}}, false, 1, 1},
        {{{3, 0, 0}, {0, 0, 0}}, false, 1, 1},
        {{{1.5, 1.5, 0}, {0.1, -0.2, 0.3}, {-1.5, 0, 0}}, false, 1, 2},
        {star, true, 1, 14},
    };
    for (const Case& c : cases) {
        std::remove(path.c_str());
        build_test_knot({{c.beads, c.closed}});
        char line[600];
        std::snprintf(line, sizeof line, "stats pierce %g %s", c.radius, path.c_str());
        std::string out = run_captured(line);
        char expect[80];
        std::snprintf(expect, sizeof expect, "radius %f %d time", c.radius, c.piercings);
        EXPECT_NE(out.find(expect), std::string::npos) << out;
        std::ifstream in(path);
        std::vector<Vec3> pts;
        Vec3 p;
        while (in >> p.x >> p.y >> p.z) pts.push_back(p);
        ASSERT_EQ(pts.size(), static_cast<size_t>(c.piercings)) << line;
        for (const Vec3& q : pts) EXPECT_NEAR(vector_length(&q), c.radius, 2e-6);
        if (c.piercings == 2 && c.beads.size() == 2) {
            EXPECT_LT(dot_product(&pts[0], &pts[1]), 0);  // one on each side
        }
    }
    // One end inside: one piercing, written without the plural.
    build_test_knot({{{{0, 0, 0}, {3, 0, 0}}, false}});
    EXPECT_NE(run_captured("stats pierce").find("1 time\n"), std::string::npos);
    // A segment that only grazes the sphere: both touching points are written.
    std::remove(path.c_str());
    build_test_knot({{{{-3, 1 - 1e-12, 0}, {3, 1 - 1e-12, 0}}, false}});
    run_captured(("stats pierce 1 " + path).c_str());
    std::ifstream in(path);
    int lines = 0;
    for (std::string l; std::getline(in, l);) lines++;
    EXPECT_EQ(lines, 2);
}

TEST_F(MeasureTest, OctantPercentagesAddUp) {
    torus(2, 3, 80);
    std::string out = run_captured("stats octant");
    double total = 0;
    for (int k = 0; k < 8; k++) {
        std::string key = std::to_string(k) + ": ";
        size_t at = out.find(key);
        ASSERT_NE(at, std::string::npos) << out;
        int count;
        double pct;
        ASSERT_EQ(std::sscanf(out.c_str() + at + key.size(), "%d (%lf%%)", &count, &pct), 2);
        total += pct;
    }
    EXPECT_NEAR(total, 100.0, 0.05);
    EXPECT_NE(run_captured("stats octant 100").find("no points outside radius 100.000000"), std::string::npos);
}

}  // namespace
