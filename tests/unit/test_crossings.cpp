// The crossing finder and what rests on it, against the mathematics: crossing numbers and
// writhes of torus knot projections, linking numbers in every projection, DT and Gauss codes of
// the trefoil and the figure-eight, HOMFLY-PT polynomials from the skein relation, and the exact
// handling of beads that lie on other strands.
//
// The torus constructor puts T(p, q) on a torus about z: angle 2 pi p t about z, 2 pi q t about
// the tube. Its z-projection has q (p - 1) double points: t2 = t1 + k/p (k = 1..p-1) with equal
// radius needs cos(2 pi q t1) = cos(2 pi q t2), so t1 = m/(2q) - k/(2p), 2q values for each k,
// each unordered pair met twice. At a double point the strand on top of the tube (z = +d) moves
// inwards and the bottom one outwards with the same angular speed, so over x under < 0: every
// crossing is negative, T(2, 3) is the left-handed trefoil and T(2, 2k) has linking number -k.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "construct/torus.h"
#include "core/command.h"
#include "core/interrupt_check.h"
#include "core/files.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "invariants/crossing_code_builder.h"
#include "invariants/crossing_code_command.h"
#include "invariants/crossings.h"
#include "invariants/dowker.h"
#include "invariants/homfly.h"
#include "invariants/invariant_services.h"
#include "invariants/exact_orientation.h"
#include "knot_test_support.h"
#include "output_capture.h"
#include "ui/text/alert.h"
#include "ui/text/txt.h"
#include "ui/windows/ui_services.h"

void register_construction_commands();
void register_component_commands();
void register_load_commands();
void register_crossing_commands();

namespace {

const std::string kFixtures = QX_SOURCE_HOME "/../tests/fixtures/crossings/";

class CrossingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            register_construction_commands();
            register_crossing_commands();
            register_component_commands();
            register_crossing_code_command();
            register_load_commands();
            register_alert_commands();
            registered = true;
        }
        set_default_parameters();
        select_torus_functions(0);
        build_test_knot({});
        graphics_enabled = 0;
        secure_mode = 0;
        set_xing_projection_index(kXingZ);
        resource_dir = QX_SOURCE_HOME "/resource";
        torus(2, 3, 60);  // the homfly options need a knot
        run("homfly option reset");
        run("homfly executable homfly");
        build_test_knot({});
    }
    void TearDown() override {
        capture_output = 0;
        graphics_enabled = 0;
        set_xing_projection_index(kXingZ);
        txt_reset_all();
    }

    // Runs one command line and returns what it printed and reported.
    std::string run(const std::string& line) {
        captured_output.clear();
        capture_output = 1;
        execute_command_line(line.c_str());
        capture_output = 0;
        return captured_output;
    }

    void torus(int p, int q, int beads) {
        int v = params.verbose;
        params.verbose = 0;
        construct_torus_knot("", p, q, beads, 3, 0.0, 0.0, 0.0, 0.0);
        params.verbose = v;
    }

    int writhe() { return linking_numbers_and_writhe(0, 1, 0, 0, "", "", 0); }
    int lk(int a, int b) {
        std::string out = run("lnknum " + std::to_string(a) + " " + std::to_string(b));
        int x = 0, y = 0, v = 0;
        EXPECT_EQ(std::sscanf(out.c_str(), "linking number of #%d with #%d is %d", &x, &y, &v), 3) << out;
        return v;
    }
    std::string code(const char* command) {
        std::string out = run(command);
        return out.substr(0, out.find('\n'));
    }
};

// Every bead turned by the rotation (rows of a 3 x 3 matrix) about the origin.
void rotate_knot(const double m[9]) {
    for (int b = 0; b < knot.bead_count; b++) {
        Vec3 p = knot.bead_positions[b];
        knot.bead_positions[b] = {m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
                                  m[6] * p.x + m[7] * p.y + m[8] * p.z};
    }
}

void rotation(double out[9], double ax, double ay, double az, double angle) {
    double n = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= n, ay /= n, az /= n;
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    double m[9] = {t * ax * ax + c,      t * ax * ay - s * az, t * ax * az + s * ay,
                   t * ax * ay + s * az, t * ay * ay + c,      t * ay * az - s * ax,
                   t * ax * az - s * ay, t * ay * az + s * ax, t * az * az + c};
    for (int k = 0; k < 9; k++) out[k] = m[k];
}

// The Gauss linking integral of two closed polygons, summed exactly per segment pair from the
// solid angle each pair subtends (Klenin and Langowski); independent of any projection.
double gauss_linking(const std::vector<Vec3>& A, const std::vector<Vec3>& B) {
    auto sub = [](Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto unit_cross = [](Vec3 a, Vec3 b) {
        Vec3 c;
        cross_product(&c, &a, &b);
        double l = vector_length(&c);
        return l > 0 ? Vec3{c.x / l, c.y / l, c.z / l} : Vec3{0, 0, 0};
    };
    auto clampd = [](double x) { return x > 1 ? 1 : (x < -1 ? -1 : x); };
    double total = 0;
    for (size_t i = 0; i < A.size(); i++)
        for (size_t j = 0; j < B.size(); j++) {
            Vec3 p1 = A[i], p2 = A[(i + 1) % A.size()], p3 = B[j], p4 = B[(j + 1) % B.size()];
            Vec3 r13 = sub(p3, p1), r14 = sub(p4, p1), r23 = sub(p3, p2), r24 = sub(p4, p2);
            Vec3 n1 = unit_cross(r13, r14), n2 = unit_cross(r14, r24), n3 = unit_cross(r24, r23), n4 = unit_cross(r23, r13);
            double omega = std::asin(clampd(dot_product(&n1, &n2))) + std::asin(clampd(dot_product(&n2, &n3))) +
                           std::asin(clampd(dot_product(&n3, &n4))) + std::asin(clampd(dot_product(&n4, &n1)));
            Vec3 r34 = sub(p4, p3), r12 = sub(p2, p1), c;
            cross_product(&c, &r34, &r12);
            total += dot_product(&c, &r13) > 0 ? omega : -omega;
        }
    return total / (4 * M_PI);
}

std::vector<Vec3> circle(Vec3 centre, Vec3 u, Vec3 v, double r, int n) {
    std::vector<Vec3> pts;
    for (int k = 0; k < n; k++) {
        double t = 2 * M_PI * k / n;
        pts.push_back({centre.x + r * (u.x * std::cos(t) + v.x * std::sin(t)),
                       centre.y + r * (u.y * std::cos(t) + v.y * std::sin(t)),
                       centre.z + r * (u.z * std::cos(t) + v.z * std::sin(t))});
    }
    return pts;
}

std::vector<Vec3> beads_of(int c) {
    const ComponentRecord& r = knot.component_table[c];
    return std::vector<Vec3>(knot.bead_positions + r.first_bead, knot.bead_positions + r.last_bead + 1);
}

// ---- Laurent polynomials in M and L, for the skein relation ----

using Poly = std::map<std::pair<int, int>, long>;  // (M power, L power) -> coefficient

Poly times(const Poly& a, const Poly& b) {
    Poly out;
    for (auto& x : a)
        for (auto& y : b) out[{x.first.first + y.first.first, x.first.second + y.first.second}] += x.second * y.second;
    for (auto it = out.begin(); it != out.end();) it = it->second ? std::next(it) : out.erase(it);
    return out;
}
Poly plus(const Poly& a, const Poly& b) {
    Poly out = a;
    for (auto& y : b) out[y.first] += y.second;
    for (auto it = out.begin(); it != out.end();) it = it->second ? std::next(it) : out.erase(it);
    return out;
}
Poly mirror(const Poly& a) {  // P(K*)(L, M) = P(K)(1/L, M)
    Poly out;
    for (auto& x : a) out[{x.first.first, -x.first.second}] = x.second;
    return out;
}

// The torus link T(2, n) with n positive crossings from L P(L+) + L^-1 P(L-) + M P(L0) = 0 at one
// crossing of the 2-braid: P(T_n) = -L^-2 P(T_{n-2}) - L^-1 M P(T_{n-1}), T_1 the unknot and T_0
// the two-component unlink, -(L + L^-1) / M.
Poly positive_torus_2(int n) {
    Poly t0 = {{{-1, 1}, -1}, {{-1, -1}, -1}};
    Poly t1 = {{{0, 0}, 1}};
    if (n == 0) return t0;
    for (int k = 2; k <= n; k++) {
        Poly next = plus(times({{{0, -2}, -1}}, t0), times({{{1, -1}, -1}}, t1));
        t0 = t1;
        t1 = next;
    }
    return t1;
}

// Reads the program's text, e.g. " - L^-4 - 2L^-2 + M^2L^-2", into terms.
Poly parse_poly(const std::string& text) {
    Poly p;
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\n') s += c;
    size_t i = 0;
    while (i < s.size()) {
        const size_t term_start = i;
        long sign = 1;
        if (s[i] == '+' || s[i] == '-') sign = s[i++] == '-' ? -1 : 1;
        long coef = 0;
        bool digits = false;
        while (i < s.size() && isdigit(static_cast<unsigned char>(s[i]))) coef = coef * 10 + (s[i++] - '0'), digits = true;
        if (!digits) coef = 1;
        int m = 0, l = 0;
        for (int k = 0; k < 2; k++) {
            if (i < s.size() && (s[i] == 'M' || s[i] == 'L')) {
                char var = s[i++];
                int e = 1;
                if (i < s.size() && s[i] == '^') {
                    i++;
                    e = std::stoi(s.substr(i));
                    if (s[i] == '-') i++;
                    while (i < s.size() && isdigit(static_cast<unsigned char>(s[i]))) i++;
                }
                (var == 'M' ? m : l) = e;
            }
        }
        if (i == term_start) {
            // Not a polynomial (a message such as a missing helper): fail instead of spinning.
            ADD_FAILURE() << "not a polynomial: " << text;
            return {};
        }
        p[{m, l}] += sign * coef;
    }
    return p;
}

// ---- Exact orientation ----

TEST(ExactOrientation, ExactSignsWhereFloatingPointIsUnsure) {
    Vec3 P[6] = {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}, {0.1, 0.1, 0}, {0.2, 0.2, 0}, {0.3, 0.3, 0}};
    EXPECT_EQ(exact_orientation_sign(0, 0, 1, 1, 3, 3), 0);
    // 0.1, 0.2 and 0.3 are not exactly collinear in binary: the exact sign is the one of the
    // determinant of the stored values (computed here with long double, exact for these).
    long double det = (static_cast<long double>(P[4].x) - P[3].x) * (static_cast<long double>(P[5].y) - P[3].y) -
                      (static_cast<long double>(P[4].y) - P[3].y) * (static_cast<long double>(P[5].x) - P[3].x);
    int expected = det > 0 ? 1 : (det < 0 ? -1 : 0);
    EXPECT_EQ(exact_orientation_sign(P[3].x, P[3].y, P[4].x, P[4].y, P[5].x, P[5].y), expected);
    EXPECT_EQ(orientation_sign(P, 0, 1, 3) != 0, true);
    // The tie-break is a real orientation: antisymmetric under swaps, unchanged by cycling.
    int triples[][3] = {{0, 1, 2}, {0, 1, 3}, {3, 4, 5}, {0, 2, 1}, {1, 2, 4}};
    for (auto& t : triples) {
        int s = orientation_sign(P, t[0], t[1], t[2]);
        EXPECT_NE(s, 0);
        EXPECT_EQ(orientation_sign(P, t[1], t[2], t[0]), s);
        EXPECT_EQ(orientation_sign(P, t[1], t[0], t[2]), -s);
        EXPECT_EQ(orientation_sign(P, t[0], t[2], t[1]), -s);
    }
    // Coincident points too.
    Vec3 Q[3] = {{1, 1, 0}, {1, 1, 0}, {2, 5, 0}};
    EXPECT_EQ(orientation_sign(Q, 0, 1, 2), -orientation_sign(Q, 1, 0, 2));
}

TEST(ExactOrientation, OfTwoSegmentsThroughABeadOnAStrandExactlyOneCrosses) {
    // Bead 1 lies exactly on the segment 3-4; beads 0-1-2 pass through it from below to above.
    Vec3 P[5] = {{0, -1, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    EXPECT_NE(segments_cross_exactly(P, 0, 1, 3, 4), segments_cross_exactly(P, 1, 2, 3, 4));
    // Touching without passing through: both or neither.
    Vec3 T[5] = {{0, -1, 0}, {0, 0, 0}, {0.5, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(segments_cross_exactly(T, 0, 1, 3, 4), segments_cross_exactly(T, 1, 2, 3, 4));
}

// ---- Crossing numbers and writhes ----

TEST_F(CrossingTest, TorusKnotProjectionsHaveQTimesPMinusOneNegativeCrossings) {
    struct Case {
        int p, q, beads;
    } cases[] = {{2, 3, 100}, {2, 5, 100}, {3, 4, 240}, {4, 3, 240}, {2, 7, 300}, {3, 5, 300}, {2, 4, 100}, {2, 6, 120},
                 // beads exactly at the double points t1 = m/(2q) - 1/4 (T a multiple of 4q)
                 {2, 3, 12}, {2, 3, 24}, {2, 3, 36}, {2, 5, 20}, {2, 5, 40}, {2, 7, 56}};
    for (const Case& c : cases) {
        torus(c.p, c.q, c.beads);
        int expected = c.q * (c.p - 1);
        EXPECT_EQ(crossing_count(), expected) << c.p << "," << c.q << " with " << c.beads;
        EXPECT_EQ(writhe(), -expected) << c.p << "," << c.q;
        torus(c.p, -c.q, c.beads);  // the mirror image
        EXPECT_EQ(crossing_count(), expected);
        EXPECT_EQ(writhe(), expected);
    }
}

TEST_F(CrossingTest, BeadsExactlyOnTheOtherStrandCountOnce) {
    // T(2,3) on 12 beads has its six odd beads on the three double points; move each pair onto
    // one exact point, so two beads of the projection coincide exactly.
    torus(2, 3, 12);
    for (int b = 1; b < 12; b += 2) {
        int partner = (b + 6) % 12;
        if (partner < b) continue;
        knot.bead_positions[partner].x = knot.bead_positions[b].x;
        knot.bead_positions[partner].y = knot.bead_positions[b].y;
    }
    EXPECT_EQ(crossing_count(), 3);
    EXPECT_EQ(writhe(), -3);
    EXPECT_EQ(code("dowker"), "-4 -6 -2 ");
    // A square component whose corner lies exactly on a side of another square, crossing it.
    build_test_knot({{{{0, -1, 1}, {0, 0, 1}, {0, 1, 1}, {-2, 1, 1}, {-2, -1, 1}}, true},
                     {{{-1, 0, 0}, {1, 0, 0}, {1, 3, 0}, {-1, 3, 0}}, true}});
    EXPECT_EQ(crossing_count(), 2);
    // Touching without passing through makes no crossing: a corner on a corner, a corner on a side.
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}, {{{1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {1, 2, 1}}, true}});
    EXPECT_EQ(crossing_count(), 0);
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}, {{{0.5, 0, 1}, {1, -1, 1}, {0, -1, 1}}, true}});
    EXPECT_EQ(crossing_count(), 0);
}

TEST_F(CrossingTest, ABeadOnAStrandGivesTheDiagramOfANearbyGenericPosition) {
    // The over strand bends exactly on the under strand; moving that bead a little to either side
    // along the under strand gives a generic diagram with the same crossings and signs.
    auto build = [](double dx) {
        build_test_knot({{{{-1, -1, 1}, {dx, 0, 1}, {1, 2, 1}, {3, -2, 1}}, true},
                         {{{-2, 0, 0}, {2, 0, 0}, {2, -5, 0}, {-2, -5, 0}}, true}});
    };
    for (double dx : {1e-9, -1e-9}) {
        build(dx);
        int n = crossing_count(), w = writhe();
        std::string g = code("gauss");
        build(0.0);
        EXPECT_EQ(crossing_count(), n);
        EXPECT_EQ(writhe(), w);
        EXPECT_EQ(code("gauss"), g);
    }
}

TEST_F(CrossingTest, LinkingNumbersOfDegenerateGridProjectionsMatchTheGaussIntegral) {
    // Beads on a 5 x 5 grid in the plane (beads on strands and on each other everywhere in the
    // projection) at generic heights: the linking number must still come out exactly.
    unsigned s = 11;
    auto rnd = [&s](int n) {
        s = s * 1103515245u + 12345u;
        return static_cast<int>((s >> 16) % static_cast<unsigned>(n));
    };
    int tried = 0, linked = 0;
    for (int trial = 0; trial < 300; trial++) {
        std::vector<Vec3> a, b;
        for (int k = 0; k < 7; k++) a.push_back({double(rnd(5)), double(rnd(5)), rnd(1000) / 1000.0 + 0.0001 * k});
        for (int k = 0; k < 7; k++) b.push_back({double(rnd(5)), double(rnd(5)), rnd(1000) / 997.0 + 0.0003 * k});
        // Strands in one vertical plane may meet in space, where no linking number exists.
        double gap = 1e9;
        for (size_t i = 0; i < a.size(); i++)
            for (size_t j = 0; j < b.size(); j++) {
                Vec3 pa, pb;
                double d = closest_points_on_segments(&a[i], &a[(i + 1) % a.size()], &b[j], &b[(j + 1) % b.size()], &pa, &pb);
                if (d < gap) gap = d;
            }
        if (gap < 1e-3) continue;
        double g = gauss_linking(a, b);
        ASSERT_NEAR(g, std::lround(g), 1e-6);
        build_test_knot({{a, true}, {b, true}});
        for (int projection : {kXingX, kXingY, kXingZ}) {
            set_xing_projection_index(projection);
            std::vector<int> m(4, 0);
            find_crossings_with(false, m.data(), 2);
            free_crossing_list();
            EXPECT_EQ(m[1], 2 * std::lround(g)) << "trial " << trial << " projection " << projection;
        }
        set_xing_projection_index(kXingZ);
        tried++;
        if (std::lround(g) != 0) linked++;
    }
    EXPECT_GT(tried, 100);
    EXPECT_GT(linked, 20);
}

TEST_F(CrossingTest, CrossingsAreFoundAtAnyScaleAndBeadDensity) {
    for (double scale : {1e-6, 1e-3, 1.0, 1e3, 1e6}) {
        for (int beads : {30, 1000, 100000, 400000}) {  // the last over several bands of the grid
            params.mxbx = 400000;
            if (knot.bead_capacity < beads + 10) allocate_beads(beads + 10, 1);
            torus(2, -5, beads);
            for (int b = 0; b < knot.bead_count; b++) mult_vector(&knot.bead_positions[b], &knot.bead_positions[b], scale);
            EXPECT_EQ(crossing_count(), 5) << scale << " " << beads;
            EXPECT_EQ(code("dowker"), "6 8 10 2 4 ") << scale << " " << beads;
        }
    }
}

TEST_F(CrossingTest, SegmentsOfARoundingUnitFarApartAreSearched) {
    // Rings 1e-12 across, a pair of them 1e10 away where the rounding of the coordinates
    // collapses them (a degenerate file): a grid a few segments wide would need more columns than
    // an integer holds (the sanitizers' float-cast check saw it). The search finishes, whatever
    // it makes of the collapsed rings.
    std::vector<TestComponent> rings;
    for (double at : {0.0, 1e10})
        for (int r = 0; r < 2; r++) {
            std::vector<Vec3> p;
            for (int k = 0; k < 100; k++) {
                const double a = 2 * M_PI * k / 100, c = 1e-12 * std::cos(a), s = 1e-12 * std::sin(a);
                p.push_back(r == 0 ? Vec3{at + c, at + s, 0} : Vec3{at + 1e-12 + c, at + 1e-13, s});
            }
            rings.push_back({p, true});
        }
    build_test_knot(rings);
    EXPECT_GE(crossing_count(), 0);
}

TEST_F(CrossingTest, GridSearchAgreesWithPlainIntersectionOnARandomTangle) {
    // A dense random closed walk: every pair of segments tried by plain floating-point
    // intersection (generic positions, so no ties) must give the same count.
    std::vector<Vec3> pts;
    unsigned s = 7;
    auto rnd = [&s]() {
        s = s * 1103515245u + 12345u;
        return ((s >> 8) & 0xffff) / 65536.0;
    };
    for (int k = 0; k < 1500; k++) pts.push_back({rnd() * 10, rnd() * 10, rnd()});
    build_test_knot({{pts, true}});
    int plain = 0;
    const int n = static_cast<int>(pts.size());
    for (int i = 0; i < n; i++)
        for (int j = i + 2; j < n; j++) {
            if (i == 0 && j == n - 1) continue;
            Vec3 a0 = pts[static_cast<size_t>(i)], a1 = pts[static_cast<size_t>((i + 1) % n)];
            Vec3 b0 = pts[static_cast<size_t>(j)], b1 = pts[static_cast<size_t>((j + 1) % n)];
            double d1 = (a1.x - a0.x) * (b0.y - a0.y) - (a1.y - a0.y) * (b0.x - a0.x);
            double d2 = (a1.x - a0.x) * (b1.y - a0.y) - (a1.y - a0.y) * (b1.x - a0.x);
            double d3 = (b1.x - b0.x) * (a0.y - b0.y) - (b1.y - b0.y) * (a0.x - b0.x);
            double d4 = (b1.x - b0.x) * (a1.y - b0.y) - (b1.y - b0.y) * (a1.x - b0.x);
            if ((d1 > 0) != (d2 > 0) && (d3 > 0) != (d4 > 0)) plain++;
        }
    EXPECT_GT(plain, 10000);
    EXPECT_EQ(crossing_count(), plain);
    Vec3 z = {0, 0, 1};
    EXPECT_EQ(crossings_in_direction(z), plain);
}

TEST_F(CrossingTest, WritheAndCodeDoNotChangeWhenTheKnotTurnsInThePlane) {
    torus(2, 5, 200);
    int w = writhe();
    std::string dt = code("dowker");
    double m[9];
    for (double angle : {0.3, 1.7, 4.0}) {
        torus(2, 5, 200);
        rotation(m, 0, 0, 1, angle);
        rotate_knot(m);
        EXPECT_EQ(writhe(), w);
        EXPECT_EQ(code("dowker"), dt);
    }
}

TEST_F(CrossingTest, ProjectionsAlongXAndYMatchTheDirectionCounter) {
    torus(3, 4, 300);
    struct Case {
        int projection;
        Vec3 direction;
    } cases[] = {{kXingX, {1, 0, 0}}, {kXingY, {0, 1, 0}}, {kXingZ, {0, 0, 1}}};
    for (const Case& c : cases) {
        set_xing_projection_index(c.projection);
        EXPECT_EQ(crossing_count(), crossings_in_direction(c.direction)) << c.projection;
    }
}

// ---- Linking numbers ----

TEST_F(CrossingTest, LinkingNumbersOfTorusLinksAndTheHopfLink) {
    // T(2, 2k): -k; the mirror +k.
    for (int k = 1; k <= 4; k++) {
        torus(2, 2 * k, 60 * k);
        EXPECT_EQ(lk(0, 1), -k);
        EXPECT_NEAR(gauss_linking(beads_of(0), beads_of(1)), -k, 1e-6);
        torus(2, -2 * k, 60 * k);
        EXPECT_EQ(lk(0, 1), k);
    }
    // Two round circles through each other: the sign is the Gauss integral's.
    build_test_knot({{circle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 40), true},
                     {circle({1, 0, 0.1}, {1, 0, 0}, {0, 0.3, 1}, 1.0, 40), true}});
    double g = gauss_linking(beads_of(0), beads_of(1));
    EXPECT_NEAR(std::fabs(g), 1.0, 1e-6);
    EXPECT_EQ(lk(0, 1), g > 0 ? 1 : -1);
    std::string table = run("lnknum");
    EXPECT_NE(table.find("total linking numbers are"), std::string::npos);
    EXPECT_NE(table.find("(signed) and 1 (unsigned)"), std::string::npos);
}

TEST_F(CrossingTest, LinkingMatrixOfAChainOfThreeRings) {
    // Rings 0-1 and 1-2 link, 0 and 2 are apart.
    build_test_knot({{circle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.5, 48), true},
                     {circle({2, 0, 0}, {1, 0, 0}, {0, 0.3, 1}, 1.5, 48), true},
                     {circle({4, 0, 0}, {1, 0, 0}, {0, 1, 0.2}, 1.5, 48), true}});
    int g01 = static_cast<int>(std::lround(gauss_linking(beads_of(0), beads_of(1))));
    int g12 = static_cast<int>(std::lround(gauss_linking(beads_of(1), beads_of(2))));
    ASSERT_EQ(std::abs(g01), 1);
    ASSERT_EQ(std::abs(g12), 1);
    std::string out = run("lnknum");
    std::ostringstream expected;
    char line[64];
    expected << "         0    1    2\n";
    std::snprintf(line, sizeof line, "   0:    0%5d    0\n", g01);
    expected << line;
    std::snprintf(line, sizeof line, "   1:         0%5d\n", g12);
    expected << line << "   2:              0\n";
    EXPECT_EQ(out.substr(0, expected.str().size()), expected.str());
    EXPECT_NE(out.find("total linking numbers are " + std::to_string(g01 + g12) + " (signed) and 2 (unsigned)"),
              std::string::npos);
    EXPECT_EQ(last_linking_total, 2);
}

TEST_F(CrossingTest, LinkingNumbersAreTheSameInEveryProjection) {
    double m[9];
    for (int k = 0; k < 4; k++) {
        torus(3, 3, 300);  // three components, each pair linked -1
        rotation(m, 0.3 + k, 1.0, 0.7 * k, 0.4 + 0.9 * k);
        rotate_knot(m);
        for (int projection : {kXingX, kXingY, kXingZ}) {
            set_xing_projection_index(projection);
            EXPECT_EQ(lk(0, 1), -1);
            EXPECT_EQ(lk(0, 2), -1);
            EXPECT_EQ(lk(1, 2), -1);
        }
        set_xing_projection_index(kXingZ);
    }
    torus(2, 6, 240);
    run("lnknum method new");
    EXPECT_EQ(lk(0, 1), -3);
    EXPECT_EQ(run("lnknum method"), "using new method to compute linking number\n");
    run("lnknum method old");
}

TEST_F(CrossingTest, LinkingFormsAndRefusals) {
    torus(2, 4, 100);
    EXPECT_EQ(run("lnknum 0 0"), "linking number of #0 with #0 is 0\nwrithe is -4\n");
    EXPECT_EQ(run("lnknum 0 2"), " *** no component with that number (2)\n");
    EXPECT_EQ(run("lnknum -1 0"), " *** no component with that number (-1)\n");
    EXPECT_EQ(run("lnknum method sideways"), " *** unknown option, choose one of: new   old\n\n");
    EXPECT_EQ(run("lnknum ?x"), "0, 1: -2.000000\nwrithe is -4\n");
    // A self-crossing sum on the diagonal, unhalved.
    torus(2, 3, 60);
    EXPECT_EQ(run("lnknum"), "         0\n   0:   -3\ntotal linking numbers are 0 (signed) and 0 (unsigned)\nwrithe is -3\n");
    // Open components: the writhe takes them, the linking numbers do not.
    build_test_knot({{{{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {1, -1, 2}}, false}});
    EXPECT_EQ(run("writhe"), "writhe is 1\n");
    EXPECT_EQ(run("lnknum"), " *** component #0 is not closed\n");
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}}, true}});
    EXPECT_EQ(run("writhe"), " *** component #0 has too few vertices\n");
    build_test_knot({});
    EXPECT_EQ(run("writhe"), " *** nothing loaded\n");
}

TEST_F(CrossingTest, InputChecksAllow333CrossingsAlongZAndRefuse334) {
    torus(2, 333, 4000);
    EXPECT_TRUE(check_knot_for_crossings());
    torus(2, 334, 4000);
    EXPECT_EQ(run("writhe"), " *** too many crossings (more than 333)\n");
    torus(2, 3, 100);
    params.mxbx = 99;
    EXPECT_EQ(run("writhe"),
              " *** number of beads (100) exceeds maximum number allowed (99) for this operation, try setting mxbx = 100\n\n");
}

TEST_F(CrossingTest, ProjectionIsOnlySettableWithGraphics) {
    torus(2, 3, 60);
    EXPECT_EQ(run("dowker projection x"), " *** only settable in graphics mode\ncurrent xing projection is: z\n");
    graphics_enabled = 1;
    EXPECT_EQ(run("dowker projection y"), "current xing projection is: y\n");
    EXPECT_EQ(run("dowker proj w"), " *** unknown option, choose from:  x  y  z  view \ncurrent xing projection is: y\n");
    EXPECT_EQ(run("homfly option push"), "");
    EXPECT_EQ(run("dowker proj x"), "current xing projection is: x\n");
    run("homfly option pop");
    EXPECT_EQ(xing_projection_index(), kXingY);
    reset_crossing_finder();
    EXPECT_EQ(xing_projection_index(), kXingZ);
}

TEST_F(CrossingTest, DegenerateGridProjectionsGiveTheKnotOfAGenericProjection) {
    // One closed polygon with beads on a 4 x 4 grid in the plane and generic heights; its
    // polynomial from the degenerate z-projection must be the one of a turned, generic view, and
    // the labelling must have Gauss's parity (every crossing joins an odd and an even passage).
    unsigned s = 5;
    auto rnd = [&s](int n) {
        s = s * 1103515245u + 12345u;
        return static_cast<int>((s >> 16) % static_cast<unsigned>(n));
    };
    double m[9];
    rotation(m, 0.31, 0.77, 0.55, 0.9);
    int tried = 0, knotted = 0;
    for (int trial = 0; trial < 400 && tried < 40; trial++) {
        std::vector<Vec3> a;
        for (int k = 0; k < 9; k++) a.push_back({double(rnd(4)), double(rnd(4)), rnd(1000) / 1000.0 + 0.0001 * k});
        bool apart = true;
        const size_t n = a.size();
        for (size_t i = 0; i < n; i++)
            for (size_t j = i + 2; j < n; j++) {
                if (i == 0 && j == n - 1) continue;
                Vec3 pa, pb;
                if (closest_points_on_segments(&a[i], &a[i + 1], &a[j], &a[(j + 1) % n], &pa, &pb) < 1e-3) apart = false;
            }
        // A strand folding back exactly onto itself in the plane is left out: after the nudge its
        // two halves lie closer than a double can tell apart along the strands they cross.
        bool folded = false;
        for (size_t i = 0; i < n; i++) {
            const Vec3 &p = a[i], &q = a[(i + 1) % n], &r = a[(i + 2) % n];
            if ((q.x - p.x) * (r.y - p.y) == (q.y - p.y) * (r.x - p.x)) folded = true;
        }
        if (!apart || folded) continue;
        build_test_knot({{a, true}});
        if (crossing_count() > 40) continue;
        std::string dt = code("dowker");
        EXPECT_EQ(dt.find("parity"), std::string::npos) << "trial " << trial;
        Poly degenerate = parse_poly(run("homfly"));
        rotate_knot(m);
        Poly generic = parse_poly(run("homfly"));
        EXPECT_EQ(degenerate, generic) << "trial " << trial;
        tried++;
        if (generic != Poly{{{0, 0}, 1}}) knotted++;
    }
    EXPECT_EQ(tried, 40);
    EXPECT_GT(knotted, 3);
}

TEST_F(CrossingTest, StrandsOverlappingAlongALineAreReadAtAnyDensity) {
    // Two unlinked rectangles, one above the other, whose sides overlap along y = 0 from x = 0.5
    // to 2 in the z view, with many beads on those sides: the search reads a turned view, where
    // the sides run side by side and cross at most at the two ends of the overlap (the nudged
    // points crossed at random all along it, more the more beads).
    for (int beads : {2, 40, 2000}) {
        std::vector<Vec3> a, b;
        for (int k = 0; k < beads; k++) a.push_back({2.0 * k / (beads - 1), 0, 0});
        a.push_back({2, -1, 0});
        a.push_back({0, -1, 0});
        for (int k = 0; k < beads; k++) b.push_back({0.5 + 2.5 * k / (beads - 1), 0, 1});
        b.push_back({3, 1, 1});
        b.push_back({0.5, 1, 1});
        build_test_knot({{a, true}, {b, true}});
        ASSERT_TRUE(check_knot_for_crossings()) << beads;
        const int n = find_crossings();
        EXPECT_TRUE(n == 0 || n == 2) << n << " crossings with " << beads << " beads a side";
        EXPECT_EQ(crossing_list_writhe(), 0);
        for (const CrossingRecord* r = crossing_list_head(); r; r = r->next) {
            // In the z projection's plane, on the overlap's ends.
            EXPECT_NEAR(r->y, 0, 1e-6);
            EXPECT_TRUE(std::fabs(r->x - 0.5) < 1e-6 || std::fabs(r->x - 2) < 1e-6) << r->x;
        }
        free_crossing_list();
    }
}

// ---- The crossing list ----

TEST_F(CrossingTest, InformationLinesAndTheCrossingFile) {
    torus(2, 3, 60);
    std::string out = run("crossing");
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "60 1");
    int count = 0;
    while (std::getline(lines, line)) {
        int id, spare, under, over, sign;
        double su, so, x, y, angle;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %d %lf %lf %lf %lf %lf %d", &id, &spare, &under, &over, &su, &so, &x,
                              &y, &angle, &sign),
                  10);
        EXPECT_EQ(id, count++);
        EXPECT_EQ(spare, 0);
        EXPECT_EQ(sign, -1);
        // The point lies at radius R on the plane: the double points of the torus projection.
        EXPECT_NEAR(std::hypot(x, y), params.R_torus, 0.05 * params.R_torus);
    }
    EXPECT_EQ(count, 3);
    std::string path = scratch_directory() + "/xings";
    EXPECT_EQ(run("crossing " + path), "crossing info written to file `" + path + ".txt'\n");
    std::ifstream f(path + ".txt");
    std::stringstream file;
    file << f.rdbuf();
    EXPECT_EQ(file.str(), out);
}

TEST_F(CrossingTest, ThreeStrandsThroughOnePointAreOrderedAsANearbyGenericPosition) {
    // Three polygons whose first sides cross at one point (0, 0): A along x, B along y, C along
    // the diagonal, at heights 0, 1 and 2. Two closed curves cross an even number of times, so
    // each pair crosses once more, away from A's first side. At the triple point no order of
    // equal parameters fits all three strands; the nudged projection gives one that does.
    build_test_knot({{{{-1, 0, 0}, {1, 0, 0}, {1, -3, 0}, {-1, -3, 0}}, true},
                     {{{0, -1, 1}, {0, 1, 1}, {5, 1, 1}, {5, -5, 1}, {0, -5, 1}}, true},
                     {{{-0.9, -0.9, 2}, {1.2, 1.2, 2}, {-6, 8, 2}}, true}});
    ASSERT_EQ(find_crossings(), 6);
    for (int segment : {0, 4, 9}) {
        auto along = [segment](const CrossingRecord* x) { return is_over_on(x, segment) ? x->over_parameter : x->under_parameter; };
        const CrossingRecord* r = segment_crossings(segment);
        ASSERT_NE(r, nullptr);
        EXPECT_NEAR(along(r), segment == 9 ? 0.9 / 2.1 : 0.5, 1e-6);
        for (const CrossingRecord* next = next_on_segment(r, segment); next; r = next, next = next_on_segment(r, segment))
            EXPECT_LT(along(r), along(next)) << segment;
    }
    EXPECT_EQ(segment_crossing_count(0), 2);
    EXPECT_EQ(segment_crossing_count(9), 3);
    CrossingRecord* first = crossing_list_head();
    EXPECT_EQ(first->over_segment, 4);  // B is above A
    EXPECT_EQ(first->under_segment, 0);
    free_crossing_list();
    EXPECT_EQ(crossing_list_head(), nullptr);
    EXPECT_EQ(segment_crossings(0), nullptr);
    // The three-component code has every crossing once over and once under.
    std::string g = code("gauss");
    for (int k = 1; k <= 6; k++) {
        EXPECT_NE(g.find("a" + std::to_string(k)), std::string::npos) << g;
        EXPECT_NE(g.find("b" + std::to_string(k)), std::string::npos) << g;
    }
}

TEST_F(CrossingTest, CrossingListServesOtherSubsystemsInTheZProjection) {
    torus(2, 5, 100);
    set_xing_projection_index(kXingX);
    bool ok = false;
    std::vector<CrossingMark> marks = crossing_list(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(xing_projection_index(), kXingX);
    ASSERT_EQ(marks.size(), 5u);
    for (const CrossingMark& m : marks) {
        EXPECT_EQ(m.sign, -1);
        EXPECT_EQ(m.point.z, 0.0);
    }
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false}});
    CaptureOutput quiet;
    marks = crossing_list(&ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(marks.empty());
}

TEST(CyclicIndex, WithinWPlacesOnACycle) {
    struct Case {
        int c, i, n, w;
        bool near;
    } cases[] = {{5, 3, 20, 2, true},  {5, 2, 20, 2, false}, {1, 19, 20, 2, true}, {1, 18, 20, 2, false},
                 {19, 0, 20, 2, true}, {19, 2, 20, 2, false}, {18, 17, 20, 2, true}, {0, 7, 20, 7, true}};
    for (const Case& c : cases) EXPECT_EQ(cyclic_index_near(c.c, c.i, c.n, c.w), c.near) << c.c << " " << c.i;
}

// ---- DT and extended Gauss codes ----

TEST_F(CrossingTest, DtCodesOfTheTrefoilAndTheFigureEight) {
    torus(2, 3, 60);  // left-handed: the walk starts on top (an over passage)
    EXPECT_EQ(code("dowker"), "-4 -6 -2 ");
    EXPECT_EQ(code("dowker convention -"), "DT code convention is negative");
    EXPECT_EQ(code("dowker"), "4 6 2 ");
    run("dowker convention +");
    torus(2, -3, 60);
    EXPECT_EQ(code("dowker"), "4 6 2 ");
    EXPECT_EQ(code("gauss"), "b1+a2+b3+a1+b2+a3+");
    EXPECT_EQ(code("dowker"), "4 6 2 ");  // gauss leaves the DT kind set
    std::string out = run("load " + kFixtures + "figure8.txt");
    EXPECT_EQ(writhe(), 0);
    EXPECT_EQ(code("dowker"), "-4 -6 -8 -2 ");
    EXPECT_EQ(code("gauss"), "a1-b2+a3+b1-a4-b3+a2+b4-");
    for (int b = 0; b < knot.bead_count; b++) knot.bead_positions[b].z = -knot.bead_positions[b].z;
    EXPECT_EQ(code("dowker"), "4 6 8 2 ");
}

TEST_F(CrossingTest, AlphabeticCodesAndBridges) {
    torus(2, -27, 540);
    EXPECT_EQ(code("dowker alpha on"), "showing alphabetic DT codes");
    EXPECT_EQ(code("dowker"), "nopqrstuvwxy??abcdefghijklm");
    torus(2, 3, 60);
    EXPECT_EQ(code("dowker"), "BCA");
    run("dowker alpha off");
    params.verbose = 2;
    EXPECT_EQ(run("dowker"), "-4 -6 -2 \nCrossing number is 3   Bridge number is 3   (z-projection)\n");
    torus(2, 5, 100);
    {
        CaptureOutput quiet;
        EXPECT_EQ(dowker_bridge_count(), 5);
    }
    build_test_knot({{circle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 20), true}});
    EXPECT_EQ(run("dowker"), "\nCrossing number is 0   Bridge number is 0   (z-projection)\n");
}

TEST_F(CrossingTest, LinkCodesSeparateTheComponents) {
    torus(2, 4, 100);
    EXPECT_EQ(code("gauss"), "a1-b2-a3-b4-|a2-b3-a4-b1-");
    EXPECT_EQ(code("dowker"), "-8 -6 |-2 -4 ");
}

TEST_F(CrossingTest, CodesIntoBuffersAndLongCodesInPieces) {
    torus(2, 5, 100);
    std::string buffer = "old", summary;
    dowker_code_to_string(&buffer, &summary);
    EXPECT_EQ(buffer, "-6 -8 -10 -2 -4 ");
    EXPECT_EQ(summary, "5 crossings   writhe -5");
    captured_output.clear();
    capture_output = 1;
    dt_code_into_buffer(&buffer);
    capture_output = 0;
    EXPECT_EQ(buffer, "-6 -8 -10 -2 -4 ");
    EXPECT_EQ(captured_output, "-6 -8 -10 -2 -4 \n");
    // T(2,101): 101 entries, longer than one output line may be.
    torus(2, -101, 1000);
    std::string out = run("dowker");
    EXPECT_EQ(out.find("too long"), std::string::npos);
    std::string expected;
    for (int k = 0; k < 101; k++) expected += std::to_string(2 * ((k + 50) % 101) + 2) + " ";
    EXPECT_EQ(out, expected + "\n");
}

TEST_F(CrossingTest, CodeFilesCollectManyCodes) {
    std::string dir = scratch_directory();
    EXPECT_EQ(run("dowker -open " + dir + "/d.txt " + dir + "/c " + dir + "/o"),
              "writing dowker / length / orientation to files `" + dir + "/d.txt' / `" + dir + "/c.txt' / `" + dir +
                  "/o.txt'\n");
    EXPECT_EQ(run("dowker -compute gauss"), " *** operation not allowed whilst writing to data file(s)\n");
    run("dowker maxxings 4");
    torus(2, -3, 60);
    run("dowker");
    torus(2, -5, 100);
    EXPECT_EQ(run("dowker"), " *** number of crossings (5) exceeds maximum allowed (4)\n");
    EXPECT_EQ(run("dowker close"),
              "wrote dowker / length / orientation to files `" + dir + "/d.txt' / `" + dir + "/c.txt' / `" + dir +
                  "/o.txt'\nDTC/ECG number of xings limit was 4, wrote 1 of 2 codes calculated (50.0%)\n");
    auto read = [](const std::string& p) {
        std::ifstream f(p);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    };
    EXPECT_EQ(read(dir + "/d.txt"), "4 6 2 \n");
    EXPECT_EQ(read(dir + "/c.txt"), "3 \n");
    EXPECT_EQ(read(dir + "/o.txt"), "1 1 1 \n");
    EXPECT_EQ(run("dowker close"), " *** no data file(s) opened\n");
    run("dowker maxxings 1555111987");
    // Extended Gauss codes, with placeholders for knots without crossings.
    run("dowker -compute gauss");
    EXPECT_EQ(run("dowker -open " + dir + "/g"), "writing extended gauss codes to the file `" + dir + "/g.egc'\n");
    EXPECT_EQ(run("dowker noblank on"), "not writing blank lines for zero-crossing knots\n");
    build_test_knot({{circle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 20), true},
                     {circle({5, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 20), true}});
    run("dowker");
    torus(2, -3, 60);
    run("dowker");
    run("dowker close");
    EXPECT_EQ(read(dir + "/g.egc"), "a1+b1+|a2+b2+\nb1+a2+b3+a1+b2+a3+\n");
    run("dowker -compute dt");
    run("dowker noblank off");
}

TEST_F(CrossingTest, CrossingLabelsInTheView) {
    torus(2, -5, 100);
    for (int b = 0; b < knot.bead_count; b++) knot.bead_positions[b].x += 10, knot.bead_positions[b].y += 10;
    txt_xing_labels = true;
    run("dowker");
    // Two labels per end of each crossing (number and sign), in the scratch group.
    ASSERT_EQ(txt_object_count(), 20);
    int plus = 0;
    for (const TxtObject* o = txt_head; o; o = o->next) {
        EXPECT_EQ(o->group_name, "1849920988");
        if (o->s == "+") plus++;
    }
    EXPECT_EQ(plus, 10);
    run("dowker");
    EXPECT_EQ(txt_object_count(), 20);  // the scratch group is emptied first
}

TEST_F(CrossingTest, EmptyServicesGiveTheHeadlessAnswers) {
    // Without the layers above: the view projection is the z projection, no label is made, a
    // question is reported and answered no, and no script runs.
    const InvariantServices saved = invariant_services;
    invariant_services = InvariantServices{};
    struct Case {
        double world[3], window[3];
    } projections[] = {
        {{1, 2, 3}, {1, 2, -3}},
        {{-4, 0.5, -2}, {-4, 0.5, 2}},
    };
    for (const Case& c : projections) {
        double window[3];
        project_to_window(c.world, window);
        for (int k = 0; k < 3; k++) EXPECT_EQ(window[k], c.window[k]);
    }
    EXPECT_FALSE(crossing_labels_wanted());
    EXPECT_FALSE(invariant_scripts_available());
    {
        CaptureOutput out;
        EXPECT_FALSE(run_invariant_script("zovaruSettings", "zovaru"));
        EXPECT_EQ(ask_user("remove core file?", "Yes", "No"), 0);
        EXPECT_EQ(out.take(), " *** ALERT: remove core file?\n");
    }
    torus(2, -5, 100);
    txt_xing_labels = true;
    run("dowker");
    invariant_services = saved;
    txt_xing_labels = false;
    EXPECT_EQ(txt_head, nullptr);
}

// ---- The crossing-code builder and liz ----

TEST_F(CrossingTest, CodeBuilderMatchesTheGaussCodeOfTheZProjection) {
    for (int q : {3, -5, 4}) {
        torus(2, q, 120);
        std::string gauss = code("gauss");
        EXPECT_EQ(code("liz"), gauss);
    }
    code_builder_clear();
    EXPECT_EQ(code_builder_code(), "");
    for (double x : {0.0, 5.0}) {
        for (const Vec3& p : circle({x, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 12)) code_builder_add_point(p.x, p.y, p.z);
        code_builder_end_component();
    }
    EXPECT_EQ(code_builder_code(), "|");
    EXPECT_EQ(code_builder_code(), "|");
    // Three points have no crossing with themselves (even when folded over in the projection);
    // an empty list takes part in nothing.
    std::vector<std::vector<Vec3>> lists = {{{0, 0, 0}, {2, 0, 1}, {1, 0, 2}}, {}, {{9, 0, 0}, {9, 1, 0}, {10, 0, 0}}};
    EXPECT_EQ(gauss_code_from_point_lists(lists), "||");
}

// ---- HOMFLY-PT ----

TEST_F(CrossingTest, HomflyPolynomialsFromTheSkeinRelation) {
    const Poly trefoil = positive_torus_2(3);
    const Poly cinquefoil = positive_torus_2(5);
    const Poly hopf = positive_torus_2(2);
    // Our torus links have negative crossings: their polynomials are the mirrors.
    struct Case {
        int p, q, beads;
        Poly expected;
    } cases[] = {{2, 3, 60, mirror(trefoil)},     {2, -3, 60, trefoil},     {2, 5, 100, mirror(cinquefoil)},
                 {2, -5, 100, cinquefoil},        {2, 2, 60, mirror(hopf)}, {2, -2, 60, hopf},
                 {2, 4, 100, mirror(positive_torus_2(4))}};
    for (const Case& c : cases) {
        torus(c.p, c.q, c.beads);
        EXPECT_EQ(parse_poly(run("homfly")), c.expected) << c.p << "," << c.q;
    }
    // The library's own layout for the right-handed trefoil.
    torus(2, -3, 60);
    EXPECT_EQ(run("homfly"), " - L^-4 - 2L^-2 + M^2L^-2\n");
    // The figure-eight (amphichiral): skein at a clasp crossing gives -L^-2 - 1 - L^2 + M^2.
    run("load " + kFixtures + "figure8.txt");
    EXPECT_EQ(run("homfly"), " - L^-2 - 1 - L^2 + M^2\n");
    // Two separate circles: the unlink, -(L + L^-1)/M, still from the program.
    build_test_knot({{circle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 20), true},
                     {circle({5, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 20), true}});
    EXPECT_EQ(parse_poly(run("homfly")), positive_torus_2(0));
    // One component with at most two crossings is the unknot, with no program run.
    run("homfly executable /nonexistent/homfly");
    build_test_knot({{circle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 20), true}});
    EXPECT_EQ(run("homfly"), "1\n");
    run("homfly option mathematica");
    EXPECT_EQ(run("homfly"), "CForm [Factor [1\n]]\n");
    run("homfly option oneline");
    EXPECT_EQ(run("homfly"), "@1@\n");
    run("homfly executable homfly");
}

TEST_F(CrossingTest, HomflyIsTheSameInEveryProjection) {
    double m[9];
    rotation(m, 1, 2, 0.5, 0.8);
    torus(2, -5, 150);
    rotate_knot(m);
    for (int projection : {kXingX, kXingY, kXingZ}) {
        set_xing_projection_index(projection);
        EXPECT_EQ(parse_poly(run("homfly")), positive_torus_2(5)) << projection;
    }
}

TEST_F(CrossingTest, HomflyProgramFailuresAndFormats) {
    torus(2, 3, 60);
    run("homfly executable " + kFixtures + "homfly-reply");
    std::string out = run("homfly");
    EXPECT_EQ(out.find("too long"), std::string::npos);
    EXPECT_EQ(out.substr(0, 28), "flags: -stdin -quiet -qx\n + ");
    EXPECT_NE(out.find(" + M^58L^58 + M^59L^59\n"), std::string::npos);  // one line of 639 characters
    run("homfly option oneline");
    out = run("homfly");
    EXPECT_EQ(out.substr(0, 29), "@flags: -stdin -quiet -qx + M");
    EXPECT_EQ(out.substr(out.size() - 6), "L^59@\n");
    run("homfly option reset");
    run("homfly executable " + kFixtures + "homfly-garbage");
    EXPECT_EQ(run("homfly"),
              " *** ALERT: Auxilary program `homfly' may have crashed,                  remove core file?\n"
              "You will probably want to remove the file `core'.\n");
    run("homfly executable " + kFixtures + "homfly-silent");
    EXPECT_NE(run("homfly").find("may have crashed"), std::string::npos);
    EXPECT_EQ(run("homfly executable ../bin/homfly"), " *** not a program name or absolute path: `../bin/homfly'\n");
    EXPECT_EQ(run("homfly executable sub/homfly"), " *** not a program name or absolute path: `sub/homfly'\n");
    run("homfly executable nosuchprogram");
    EXPECT_EQ(run("homfly"), " *** can't find the HOMFLY program `" + helper_program_path("nosuchprogram") + "'\n");
    run("homfly executable homfly");
    secure_mode = 1;
    EXPECT_EQ(run("homfly"), " *** secure mode: not running `homfly'\n");
    secure_mode = 0;
    EXPECT_EQ(run("homfly -x"), "");
    // The crossing file itself: components, passages with 1 over and -1 under, then the signs.
    std::string path = scratch_directory() + "/trefoil.xing";
    EXPECT_EQ(run("homfly " + path), " - 2L^2 - L^4 + M^2L^2\ncrossing data written to file `" + path + "'\n");
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), "1\n\n6\n\n0 1  1 -1  2 1  0 -1  1 1  2 -1  \n\n0 -1\n1 -1\n2 -1\n");
    EXPECT_EQ(run("homfly option sideways"), " *** unknown option `sideways' (1)\n");
    build_test_knot({});
    EXPECT_EQ(run("homfly"), "nothing loaded\n");
}

TEST_F(CrossingTest, ArcCrossingFileOfTheTrefoil) {
    // Gauss code a1-b2-a3-b1-a2-b3-: the under passages in order are crossings 2, 1, 3 (numbered
    // 1, 2, 3); the arc over each ends at the next under passage along its over strand.
    torus(2, 3, 60);
    ASSERT_EQ(code("gauss"), "a1-b2-a3-b1-a2-b3-");
    std::string path = scratch_directory() + "/arcs.txt";
    bool unknot = true;
    ASSERT_TRUE(write_arc_crossing_file(path.c_str(), &unknot));
    EXPECT_FALSE(unknot);
    std::ifstream f(path);
    std::stringstream content;
    content << f.rdbuf();
    EXPECT_EQ(content.str(), "\n3\n3 -1\n1 -1\n2 -1\n");
    build_test_knot({{circle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 20), true}});
    EXPECT_TRUE(write_arc_crossing_file(path.c_str(), &unknot));
    EXPECT_TRUE(unknot);
    torus(2, 4, 100);
    CaptureOutput quiet;
    EXPECT_FALSE(write_arc_crossing_file(path.c_str(), &unknot));
    EXPECT_EQ(quiet.take(), " *** must be a proper knot\n");
}

TEST(AlertBox, AnOkButtonMakesAPlainReport) {
    struct Case {
        const char* first;
        const char* second;
        int answer;
        const char* printed;
    } cases[] = {{"OK", "Cancel", 1, " *** hello\n"},
                 {"OK", "OK", 0, " *** ALERT: hello\n"},
                 {"Yes", "No", 0, " *** ALERT: hello\n"}};
    for (const Case& c : cases) {
        CaptureOutput capture;
        EXPECT_EQ(alert_box("hello", c.first, c.second), c.answer);
        EXPECT_EQ(capture.take(), c.printed);
    }
}

}  // namespace

namespace {

// The input check's search is kept for the find that follows; whatever changed in between (a
// bead moved, the links or components changed, another projection chosen, beads added) must
// be searched afresh, and the find must give what a search of the changed knot alone gives.
TEST_F(CrossingTest, AKnotChangedBetweenTheCheckAndTheFindIsSearchedAfresh) {
    struct Case {
        const char* name;
        void (*change)();
        int expected;
    } cases[] = {
        {"nothing changes", [] {}, 5},
        {"a bead moves far out", [] { knot.bead_positions[7].x += 100; }, -1},
        {"a bead moves by one ulp",
         [] { knot.bead_positions[3].y = std::nextafter(knot.bead_positions[3].y, 1e9); }, 5},
        {"a bead only changes depth", [] { knot.bead_positions[11].z += 0.25; }, 5},
        {"the component opens",
         [] {
             knot.component_table[0].closed = 0;
             rebuild_bead_links();
         },
         -1},
        {"the beads run the other way",
         [] {
             std::reverse(knot.bead_positions, knot.bead_positions + knot.bead_count);
         },
         5},
        {"beads are added", [] { construct_torus_knot("", 2, 7, 140, 3, 0.0, 0.0, 0.0, 0.0); }, 7},
        {"the projection is x", [] { set_xing_projection_index(kXingX); }, -1},
    };
    // A second check (homfly and id check, then their scripts run the homfly command, which
    // checks again) between the change and the find, or before the change.
    enum { kOnce, kAgainAfter, kAgainBefore };
    for (int again : {kOnce, kAgainAfter, kAgainBefore}) {
        for (const Case& c : cases) {
            params.verbose = 0;
            torus(2, 5, 100);
            set_xing_projection_index(kXingZ);
            ASSERT_TRUE(check_knot_for_crossings()) << c.name;
            if (again == kAgainBefore) {
                ASSERT_TRUE(check_knot_for_crossings()) << c.name;
            }
            c.change();
            if (again == kAgainAfter && !check_knot_for_crossings()) {
                EXPECT_STREQ(c.name, "the component opens");
                continue;
            }
            int found = find_crossings();
            int writhe_found = crossing_list_writhe();
            free_crossing_list();
            // The reference: the same knot searched with nothing kept (the find above used up the check).
            int fresh = find_crossings();
            int writhe_fresh = crossing_list_writhe();
            free_crossing_list();
            EXPECT_EQ(found, fresh) << c.name;
            EXPECT_EQ(writhe_found, writhe_fresh) << c.name;
            if (c.expected >= 0) {
                EXPECT_EQ(found, c.expected) << c.name;
            }
            set_xing_projection_index(kXingZ);
        }
    }
}

// A check, a second check of the same knot and the find make one search between them.
TEST_F(CrossingTest, ChecksAndTheFindOfOneKnotSearchOnce) {
    for (int beads : {100, 5000}) {
        torus(2, 3, beads);
        set_xing_projection_index(kXingZ);
        const long before = crossing_pair_searches_made();
        ASSERT_TRUE(check_knot_for_crossings());
        ASSERT_TRUE(check_knot_for_crossings());
        EXPECT_EQ(find_crossings(), 3);
        free_crossing_list();
        EXPECT_EQ(crossing_pair_searches_made() - before, 1) << beads;
    }
}

// A search with a crossing limit ends once it is sure of more crossings than that, with the
// crossings found until then (on the grid and in the plain search of a few segments); at or past
// the knot's own count it finds what a search without a limit finds.
TEST_F(CrossingTest, ASearchWithALimitEndsOnceItIsSureOfMoreCrossings) {
    struct Case {
        int q, beads, limit;
        bool past;
        int found;
    } cases[] = {{101, 4000, 0, true, 1},   {101, 4000, 5, true, 6},     {101, 4000, 100, true, 101},
                 {101, 4000, 101, false, 101}, {101, 4000, -1, false, 101}, {5, 40, 2, true, 3},
                 {5, 40, 5, false, 5}};
    for (const Case& c : cases) {
        torus(2, c.q, c.beads);
        CrossingSegments segments;
        segments.begin(knot.bead_count);
        for (int b = 0; b < knot.bead_count; b++) segments.add(b, knot.next_bead[b], 0);
        const CrossingPairRule all;
        CrossingSearch unlimited, limited;
        const int whole = find_crossing_pairs(unlimited, knot.bead_positions, segments, all);
        ASSERT_EQ(whole, c.q);
        limited.crossing_limit = c.limit;
        EXPECT_EQ(find_crossing_pairs(limited, knot.bead_positions, segments, all), c.found) << c.q << " limit " << c.limit;
        EXPECT_EQ(limited.past_limit, c.past) << c.q << " limit " << c.limit;
        ASSERT_EQ(limited.hits.size(), static_cast<size_t>(c.found));
        if (c.past) continue;
        for (size_t k = 0; k < limited.hits.size(); k++)
            EXPECT_TRUE(limited.hits[k].i == unlimited.hits[k].i && limited.hits[k].j == unlimited.hits[k].j) << k;
    }
}

// The check counts what the direction counter counts along z, also where beads lie exactly on
// other strands (the search nudges there), and every command gives the code of its own search.
TEST_F(CrossingTest, TheCheckCountsAsTheDirectionCounterAndCommandsAgreeWithOneSearch) {
    struct Case {
        int p, q, beads;
    } cases[] = {{2, 3, 100}, {2, 3, 12}, {2, 5, 40}, {3, 4, 240}, {2, 333, 1332}, {2, 334, 1336}, {2, 334, 4000}};
    for (const Case& c : cases) {
        torus(c.p, c.q, c.beads);
        int along_z = crossings_in_direction(Vec3{0, 0, 1});
        bool allowed = along_z < 334;
        EXPECT_EQ(check_knot_for_crossings(), allowed) << c.p << "," << c.q << " on " << c.beads;
        if (!allowed) {
            EXPECT_EQ(run("writhe"), " *** too many crossings (more than 333)\n");
            continue;
        }
        int searched = crossing_count();
        std::string dt = code("dowker");
        ASSERT_TRUE(check_knot_for_crossings());
        EXPECT_EQ(crossing_count(), searched);
        EXPECT_EQ(code("dowker"), dt);
        EXPECT_EQ(writhe(), -searched);
    }
}

// A stopped crossing search measures nothing: every command that searches says it was stopped,
// prints none of its result and writes no file, and the same command afterwards gives what it
// gave before, in the projection the check searches itself and in one it counts along.
TEST_F(CrossingTest, AStoppedSearchMeasuresNothingAndTheNextOneIsWhole) {
    const char* const commands[] = {"writhe", "lnknum", "lnknum 0 0", "crossing", "dowker", "gauss"};
    for (int projection : {kXingZ, kXingX}) {
        torus(2, 3, 3000);
        set_xing_projection_index(projection);
        for (const char* command : commands) {
            const std::string whole = run(command);
            ASSERT_EQ(whole.find("interrupted"), std::string::npos) << command;
            install_interrupt_check([] { return 1; });
            const std::string stopped = run(command);
            install_interrupt_check(check_user_interrupt);
            EXPECT_EQ(stopped, " *** crossing search interrupted\n") << command << " in projection " << projection;
            EXPECT_EQ(run(command), whole) << command;
        }
        // The file of the crossing lines keeps its old contents.
        {
            std::ofstream("stopped_crossings.txt") << "old\n";
        }
        install_interrupt_check([] { return 1; });
        run("crossing stopped_crossings");
        install_interrupt_check(check_user_interrupt);
        std::ifstream kept("stopped_crossings.txt");
        std::string line;
        std::getline(kept, line);
        EXPECT_EQ(line, "old");
        std::remove("stopped_crossings.txt");
    }
}

}  // namespace
