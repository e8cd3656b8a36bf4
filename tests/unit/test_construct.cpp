// Constructors against their geometry and their mathematics: the construction buffer's room rules,
// torus knots and links (components, windings, linking numbers), the zoo order, Lissajous knots,
// lines, circles, Hopf fibres (any two link once) and the bead tour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "model/construction_buffer.h"
#include "construct/lissajous.h"
#include "construct/simple_constructors.h"
#include "construct/torus.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "curve_topology.h"
#include "knot_test_support.h"

// Builds knots through the command line and through direct calls, then measures the beads left in
// the global knot against formulas, winding numbers and linking numbers. The fixture empties the
// knot and puts the construction settings and torus wave functions back to their defaults before
// each test, because commands change them for later commands as well. Its run helper executes one
// line and returns the printed text, which lets refusals be checked by message and by the knot
// they leave behind. The buffer tests follow the order that constructors need: reserve room, write
// beads past the current count, then append them as a component.
void register_construction_commands();

using curve_topology::linking_number;
using curve_topology::winding;

namespace {

class ConstructTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The static flag limits registration to once per process, while the settings below are
        // reset for every test.
        static bool registered = false;
        if (!registered) {
            register_construction_commands();
            registered = true;
        }
        set_default_parameters();
        reset_construction_settings();
        select_torus_functions(0);
        build_test_knot({});
    }
    // Some tests raise the capture switch by hand, so it is lowered here to keep it from reaching
    // the next test.
    void TearDown() override { capture_output = 0; }

    // Runs one command line and returns what it printed and reported.
    std::string run(const std::string& line) {
        // Clearing first means the returned text belongs to this line alone.
        captured_output.clear();
        capture_output = 1;
        execute_command_line(line.c_str());
        capture_output = 0;
        return captured_output;
    }
};

std::vector<Vec3> component_beads(int c) {
    const ComponentRecord& r = knot.component_table[c];
    // last_bead is inclusive, hence the + 1. A component without beads has last_bead = first_bead
    // - 1, which gives an empty vector here and a size of 0 below.
    return std::vector<Vec3>(knot.bead_positions + r.first_bead, knot.bead_positions + r.last_bead + 1);
}

int component_size(int c) { return knot.component_table[c].last_bead - knot.component_table[c].first_bead + 1; }

double distance(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// ---- Construction buffer ----

TEST_F(ConstructTest, ReserveBeadsAgainstCapacity) {
    const int C = knot.bead_capacity;
    // The arguments are the new beads, the new components and whether the old knot is to be
    // replaced. The knot is empty here, so the request alone decides.
    EXPECT_EQ(reserve_for_construction(C, 1, 0), 1);
    EXPECT_EQ(knot.bead_capacity, C);  // exactly full fits
    EXPECT_EQ(reserve_for_construction(C + 1, 1, 0), 1);
    // Growth leaves spare room: one bead too many makes the capacity at least 1022 larger than the
    // request.
    EXPECT_GE(knot.bead_capacity, C + 1 + 1022);
    const int grown = knot.bead_capacity;

    captured_output.clear();
    capture_output = 1;
    // Growth has an upper bound, and a request for twice the present capacity is past it. Refused
    // calls return 0, print a reason and leave the capacity as it was.
    EXPECT_EQ(reserve_for_construction(2 * grown, 1, 0), 0);
    EXPECT_EQ(reserve_for_construction(-1, 1, 0), 0);
    EXPECT_EQ(reserve_for_construction(1, -1, 0), 0);
    capture_output = 0;
    EXPECT_EQ(captured_output, " *** too many beads (" + std::to_string(2 * grown) +
                                   ") to make construction\n *** too few new beads\n *** too few new components\n");
    EXPECT_EQ(knot.bead_capacity, grown);
}

TEST_F(ConstructTest, ReplacingDoesNotCountTheOldKnotAndGrowthKeepsIt) {
    const int C = knot.bead_capacity;
    std::vector<Vec3> old;
    // Fills all but ten places, so 50 more beads fit only if the old ones are not counted.
    for (int i = 0; i < C - 10; i++) old.push_back({double(i), 1, 2});
    build_test_knot({{old, true}});
    EXPECT_EQ(reserve_for_construction(50, 1, 1), 1);
    EXPECT_EQ(knot.bead_capacity, C);

    // Adding to the knot must grow the arrays and keep every old bead and record.
    knot.component_table[0].cylinder_radius = 1.7;
    // Now C - 10 + 50 = C + 40 beads are needed, which forces growth. This is an ASSERT because
    // the loop further down writes beyond bead_count and must not run without the room.
    ASSERT_EQ(reserve_for_construction(50, 1, 0), 1);
    EXPECT_GT(knot.bead_capacity, C);
    ASSERT_EQ(knot.bead_count, C - 10);
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.bead_positions[C - 11].x, C - 11);
    EXPECT_EQ(knot.component_table[0].cylinder_radius, 1.7);
    // Bead C - 11 is the last of the old closed component, so its link back to bead 0 shows that
    // the links were carried over as well.
    EXPECT_EQ(knot.next_bead[C - 11], 0);
    // New beads are written from bead_count on; they become part of the knot only when
    // append_component claims them.
    for (int i = 0; i < 50; i++) knot.bead_positions[knot.bead_count + i] = {0, double(i), 0};
    append_component(50, 0);
    ASSERT_EQ(knot.component_count, 2);
    EXPECT_EQ(knot.component_table[1].first_bead, C - 10);
    // The last bead is C - 10 + 50 - 1 = C + 39.
    EXPECT_EQ(knot.component_table[1].last_bead, C + 39);
    EXPECT_EQ(knot.component_table[1].closed, 0);
    EXPECT_EQ(knot.prev_bead[C - 10], C + 39);  // links are cyclic for open components too
    EXPECT_EQ(knot.next_bead[C + 39], C - 10);
}

TEST_F(ConstructTest, ComponentTableGrowsWhenItWouldBeFull) {
    params.auto_colour = 0;
    const int Cc = knot.component_capacity;
    // One-bead components make bead k and component k coincide, with x = k, so the checks after
    // the growth can read either array by the same number. Stopping at Cc - 1 leaves the table one
    // short of its capacity.
    for (int k = 0; k < Cc - 1; k++) {
        ASSERT_EQ(reserve_for_construction(1, 1, 0), 1);
        knot.bead_positions[knot.bead_count] = {double(k), 0, 0};
        append_component(1, 1);
    }
    ASSERT_EQ(knot.component_capacity, Cc);
    EXPECT_EQ(reserve_for_construction(0, 1, 0), 1);  // Cc is not less than Cc: grows
    EXPECT_GT(knot.component_capacity, Cc);
    EXPECT_EQ(knot.component_count, Cc - 1);
    EXPECT_EQ(knot.bead_positions[Cc - 2].x, Cc - 2);
    EXPECT_EQ(knot.component_table[Cc - 2].first_bead, Cc - 2);
    captured_output.clear();
    capture_output = 1;
    // The table has an upper bound too, and going past it is refused with the same wording as too
    // many beads.
    EXPECT_EQ(reserve_for_construction(0, 2 * knot.component_capacity, 0), 0);
    capture_output = 0;
    EXPECT_NE(captured_output.find("to make construction"), std::string::npos);
}

TEST_F(ConstructTest, AppendRules) {
    // Zero beads: a component whose last bead is one before its first; nothing is linked.
    append_component(0, 1);
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.component_table[0].first_bead, 0);
    EXPECT_EQ(knot.component_table[0].last_bead, -1);
    // With auto-colour off the record keeps the colour it held.
    params.auto_colour = 0;
    // Slot 1 lies just past the last component and is the one the next append takes, so these
    // values stand for leftovers of an earlier knot.
    knot.component_table[1].red = 0.25;
    knot.component_table[1].name[0] = 'x';
    // The empty component used no beads, so the next one still starts at bead 0.
    knot.bead_positions[0] = {1, 2, 3};
    append_component(1, 1);
    EXPECT_EQ(knot.component_table[1].red, 0.25);
    // Unlike the colour, a leftover name is cleared.
    EXPECT_EQ(knot.component_table[1].name[0], '\0');
    EXPECT_EQ(params.dirty, 1);
    EXPECT_EQ(params.nbeads, 1);
}

// ---- Torus knots and links ----

struct TorusCase {
    // One command line with the number of components, the beads in each of them and the knot name
    // it must produce.
    const char* line;
    int components;
    int beads_each;
    const char* name;
};

TEST_F(ConstructTest, TorusCountsAndNames) {
    // The bead argument is a total shared among the gcd(p, q) components, so "2 4 60" gives two of
    // 30. Leaving it out or giving a negative one means 80 in all, while 0 lets the count depend
    // on the torus. In the numbered forms 1 is the (1, 1) torus and n from 2 on is zoo position n
    // - 1, so 7 gives (3, 3).
    const TorusCase cases[] = {
        {"torus 2 3", 1, 80, "torus knot (2, 3)"},
        {"torus 2 4 60", 2, 30, "2-component torus link (2, 4)"},
        {"torus 3 -2", 1, 80, "torus knot (3, -2)"},
        {"torus 5 2 0", 1, 32, "torus knot (5, 2)"},
        {"torus 5 2 -1", 1, 80, "torus knot (5, 2)"},
        {"torus 2 3 4", 1, 4, "torus knot (2, 3)"},
        {"toru 6 9 90", 3, 30, "3-component torus link (6, 9)"},
        {"torus number 1", 1, 80, "torus knot (1, 1)"},
        {"torus number 1 0", 1, 15, "torus knot (1, 1)"},
        {"torus number 2", 2, 40, "2-component torus link (2, 2)"},
        {"torus number 8", 1, 80, "torus knot (2, 7)"},
        {"torus number 7 0", 3, 25, "3-component torus link (3, 3)"},
    };
    for (const TorusCase& c : cases) {
        SCOPED_TRACE(c.line);
        build_test_knot({});
        run(c.line);
        ASSERT_EQ(knot.component_count, c.components);
        for (int k = 0; k < c.components; k++) {
            EXPECT_EQ(component_size(k), c.beads_each);
            EXPECT_EQ(knot.component_table[k].closed, 1);
        }
        ASSERT_NE(knot_name, nullptr);
        EXPECT_STREQ(knot_name, c.name);
    }
}

TEST_F(ConstructTest, TorusRefusals) {
    // Five beads over the two components of (2, 4) leave two each, below the minimum of three. In
    // the last two lines the count shown in the message is held at the largest int.
    const std::pair<const char*, const char*> cases[] = {
        {"torus 2 4 5", " *** less than 3 beads per component\n"},
        {"torus 2 3 0 8", " *** less than 3 beads per component\n"},
        {"torus 2 3 80 0 0", " *** bad value for parameter\n"},
        {"torus 2 3 80 1 1 0 0 9", " *** incorrect number of arguments\n"},
        {"torus function 7", " *** unknown option `7'\n"},
        // p and q at the int range: the bead count passes even the long long range.
        {"torus 2147483647 0 0", " *** too many beads (2147483647) to make construction\n"},
        {"torus 2147483647 2147483647 0", " *** too many beads (2147483647) to make construction\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // A triangle stands in the knot before each line, so its one component and three beads
        // show that a refusal came before anything was replaced.
        build_test_knot({{{{1, 1, 1}, {2, 2, 2}, {3, 1, 1}}, true}});
        EXPECT_EQ(run(c.first), c.second);
        EXPECT_EQ(knot.component_count, 1);
        EXPECT_EQ(knot.bead_count, 3);
    }
}

// Each component of T(p, q) lies on the torus and winds p/g times about z and q/g times about the
// core circle, so it is the torus knot T(p/g, q/g); distinct components link p q / g^2 times.
TEST_F(ConstructTest, TorusWindingsAndLinking) {
    struct Case {
        int p, q;
    } cases[] = {{2, 3}, {3, 5}, {2, 4}, {3, 3}, {4, 6}, {2, 6}, {3, 7}};
    // The default radii of the core circle and of the tube around it.
    const double R = 8.25, d = 2.75;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p) + "," + std::to_string(c.q));
        build_test_knot({});
        run("torus " + std::to_string(c.p) + " " + std::to_string(c.q) + " 240");
        // For (4, 6) g is 2: each component winds 2 and 3 times, and the two link 4 * 6 / 4 = 6
        // times.
        const int g = std::gcd(c.p, c.q);
        ASSERT_EQ(knot.component_count, g);
        for (int k = 0; k < g; k++) {
            std::vector<Vec3> beads = component_beads(k);
            for (const Vec3& v : beads) {
                // With rho the distance from the z axis, (rho - R, z) are coordinates in the
                // tube's cross-section, where each bead must lie on a circle of radius d.
                double rho = std::hypot(v.x, v.y);
                EXPECT_NEAR((rho - R) * (rho - R) + v.z * v.z, d * d, 1e-9);
            }
            EXPECT_NEAR(winding(beads, [](const Vec3& v) { return std::make_pair(v.x, v.y); }), c.p / g, 1e-9);
            // Following the cross-section coordinates instead of x and y counts the turns about
            // the core circle.
            EXPECT_NEAR(winding(beads, [&](const Vec3& v) { return std::make_pair(std::hypot(v.x, v.y) - R, v.z); }),
                        c.q / g, 1e-9);
        }
        for (int i = 0; i < g; i++)
            for (int j = i + 1; j < g; j++)
                EXPECT_EQ(std::fabs(linking_number(component_beads(i), component_beads(j))), c.p * c.q / (g * g));
    }
}

TEST_F(ConstructTest, TorusGeometry) {
    run("torus 2 3");
    std::vector<Vec3> a = component_beads(0);
    // The curve starts on the outer rim of the torus, on the x axis at R + d = 11.
    EXPECT_DOUBLE_EQ(a[0].x, 8.25 + 2.75);
    EXPECT_DOUBLE_EQ(a[0].y, 0);
    EXPECT_DOUBLE_EQ(a[0].z, 0);

    run("torus 3 -2");
    std::vector<Vec3> mirrored = component_beads(0);
    run("torus 3 2");
    std::vector<Vec3> plain = component_beads(0);
    run("torus -3 -2");
    std::vector<Vec3> both = component_beads(0);
    for (size_t i = 0; i < plain.size(); i++) {
        // A negative q mirrors the knot in the plane z = 0 and leaves x alone; making p negative
        // as well brings z back.
        EXPECT_DOUBLE_EQ(mirrored[i].z, -plain[i].z);
        EXPECT_DOUBLE_EQ(mirrored[i].x, plain[i].x);
        EXPECT_DOUBLE_EQ(both[i].z, plain[i].z);
    }

    // The components of a link are copies turned about z by 360 k / q degrees.
    run("torus 2 4 60");
    std::vector<Vec3> c0 = component_beads(0), c1 = component_beads(1);
    for (size_t i = 0; i < c0.size(); i++) {
        // For k = 1 and q = 4 the turn is 90 degrees, which takes (x, y) to (-y, x).
        EXPECT_NEAR(c1[i].x, -c0[i].y, 1e-9);
        EXPECT_NEAR(c1[i].y, c0[i].x, 1e-9);
        EXPECT_NEAR(c1[i].z, c0[i].z, 1e-9);
    }
    int p = 0, q = 0;
    // Builds the torus at zoo position 7 and reports its pair through the two pointers.
    zoo_torus_knot(7, &p, &q);
    EXPECT_EQ(p, 3);
    EXPECT_EQ(q, 3);
    ASSERT_EQ(knot.component_count, 3);
    std::vector<Vec3> z0 = component_beads(0), z2 = component_beads(2);
    // Component 2 of three is turned by 360 * 2 / 3 = 240 degrees.
    double turn = 240 * M_PI / 180;
    for (size_t i = 0; i < z0.size(); i++) {
        EXPECT_NEAR(z2[i].x, std::cos(turn) * z0[i].x - std::sin(turn) * z0[i].y, 1e-9);
        EXPECT_NEAR(z2[i].y, std::sin(turn) * z0[i].x + std::cos(turn) * z0[i].y, 1e-9);
    }
    // A zoo torus too large to build leaves the knot it would have replaced.
    const double saved_R = params.R_torus;
    // Position 1 is (2, 2) with two components, so a count still at three shows that nothing was
    // built. The radius is put back before the checks, ahead of the next torus.
    params.R_torus = 1e308;
    zoo_torus_knot(1, &p, &q);
    params.R_torus = saved_R;
    EXPECT_EQ(knot.component_count, 3);
    EXPECT_EQ(component_beads(2).size(), z2.size());

    // Square waves put every bead on a corner of the square tube section.
    run("torus function 2");
    // With sine and cosine limited to plus and minus 1, the distance from the axis can be only R +
    // d or R - d, and the height only d or -d.
    run("torus 3 4");
    for (const Vec3& v : component_beads(0)) {
        EXPECT_NEAR(std::fabs(std::hypot(v.x, v.y) - 8.25), 2.75, 1e-9);
        EXPECT_NEAR(std::fabs(v.z), 2.75, 1e-12);
    }
}

TEST_F(ConstructTest, ZooOrder) {
    // Pairs are ordered by q * (p - 1), and equal keys by the smaller p. So (2, 6) comes just
    // before (3, 3), both with key 6, and key 12 holds (2, 12), (3, 6) and (4, 4) in that order.
    const std::pair<int, int> start[] = {{2, 2}, {2, 3}, {2, 4}, {2, 5},  {2, 6},  {3, 3}, {2, 7}, {2, 8}, {3, 4},
                                         {2, 9}, {2, 10}, {3, 5}, {2, 11}, {2, 12}, {3, 6}, {4, 4}, {2, 13}};
    for (int k = 0; k < 17; k++) {
        int p, q;
        zoo_torus_pair(k + 1, &p, &q);
        EXPECT_EQ(std::make_pair(p, q), start[k]) << "position " << k + 1;
    }
    // Against the order written out by brute force.
    std::vector<std::pair<int, std::pair<int, int>>> all;
    // The list is complete up to key 600: q is at least p, so p * (p - 1) must not pass 600, which
    // already ends the useful values at p = 25.
    for (int p = 2; p <= 60; p++)
        for (int q = p; q * (p - 1) <= 600; q++) all.push_back({q * (p - 1), {p, q}});
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.first < b.second.first;
    });
    for (size_t k = 0; k < all.size() && all[k].first <= 600; k++) {
        int p, q;
        zoo_torus_pair(static_cast<long long>(k) + 1, &p, &q);
        ASSERT_EQ(std::make_pair(p, q), all[k].second) << "position " << k + 1;
    }
    // Far out the search stays quick and lands on a pair of the right key level.
    int p, q;
    // No expected pair is written out for this position; only the rule that q >= p >= 2 is
    // checked.
    zoo_torus_pair(2000000000LL, &p, &q);
    EXPECT_GE(q, p);
    EXPECT_GE(p, 2);
}

TEST_F(ConstructTest, WaveFunctions) {
    for (double x : {-7.0, -1.0, 0.0, 0.3, 1.5, 2.0, 4.0}) {
        // asin(sin(x)) is a triangle wave between plus and minus pi / 2, and the factor scales it
        // to plus and minus 1.
        EXPECT_NEAR(triangle_sin(x), 0.6366197723675814 * std::asin(std::sin(x)), 1e-15);
        EXPECT_LE(std::fabs(triangle_cos(x)), 1.0);
        EXPECT_EQ(square_cos(x), triangle_cos(x) > 0 ? 1.0 : -1.0);
        // The square waves take the sign of the triangle waves, with zero on the negative side: at
        // x = 0 the triangle sine is 0 and the square sine is -1.
        EXPECT_EQ(square_sin(x), triangle_sin(x) > 0 ? 1.0 : -1.0);
    }
    EXPECT_DOUBLE_EQ(triangle_cos(0), 1.0);
    EXPECT_DOUBLE_EQ(triangle_sin(M_PI / 2), 1.0);
    select_torus_functions(3);
    // Choice 3 doubles the angle: the value at 2.0 is the triangle wave at 4.0.
    EXPECT_DOUBLE_EQ(torus_sin(2.0), 0.6366197723675814 * std::asin(std::sin(4.0)));
    select_torus_functions(0);
    EXPECT_DOUBLE_EQ(torus_cos(1.0), std::cos(1.0));
}

// ---- Lissajous knots ----

TEST_F(ConstructTest, LissajousFollowsItsFormula) {
    std::string out = run("lissa 3 2 5 0.7 0.2");
    EXPECT_EQ(out, "Constructing Lissajous knot of type (3, 2, 5) with \nphi_x = 0.7000, phi_y = 0.2000\n");
    ASSERT_EQ(knot.component_count, 1);
    ASSERT_EQ(knot.bead_count, 80);
    EXPECT_EQ(knot.component_table[0].closed, 1);
    // The name is the printed text without its first word and final newline; the line break in the
    // middle belongs to the name.
    EXPECT_STREQ(knot_name, "Lissajous knot of type (3, 2, 5) with \nphi_x = 0.7000, phi_y = 0.2000");
    for (int i = 0; i < 80; i++) {
        double t = 2 * M_PI * i / 80;
        // The first three numbers are the frequencies of x, y and z. The two phases shift x and y,
        // while z has none.
        EXPECT_NEAR(knot.bead_positions[i].x, 8.25 * std::cos(0.7 + 3 * t), 1e-12);
        EXPECT_NEAR(knot.bead_positions[i].y, 8.25 * std::cos(0.2 + 2 * t), 1e-12);
        EXPECT_NEAR(knot.bead_positions[i].z, 8.25 * std::cos(5 * t), 1e-12);
    }
    EXPECT_DOUBLE_EQ(knot.bead_positions[0].x, 8.25 * std::cos(0.7));

    run("2lissa 3 4 5 7 0.1 0.2 0.3 50");
    ASSERT_EQ(knot.bead_count, 50);
    for (int i = 0; i < 50; i++) {
        // The angle is a multiplied step here, unlike the loop above. The comparisons below allow
        // just a few units in the last place, so the order of rounding can matter.
        double t = i * (2 * M_PI / 50);
        // The height is the sum of two waves with half the amplitude each, so it stays within the
        // same 8.25 as x and y. The third phase belongs to the first of the two.
        EXPECT_DOUBLE_EQ(knot.bead_positions[i].z, 4.125 * (std::cos(5 * t + 0.3) + std::cos(7 * t)));
        EXPECT_DOUBLE_EQ(knot.bead_positions[i].y, 8.25 * std::cos(4 * t + 0.2));
    }
}

TEST_F(ConstructTest, LissajousCountsAndRefusals) {
    struct Case {
        const char* line;
        int beads;  // -1: refused
        const char* message;
    } cases[] = {
        {"lissa 3 2 5 0 0 9", -1, " *** too few beads\n"},
        {"lissa 3 2 5 0 0 10", 10, nullptr},
        {"lissajous 3 2 5 0 0", 80, nullptr},
        {"lissa 3 2", -1, " *** needs at least 3 arguments\n"},
        {"2lissa 3 4 5 7 0 0 0 3", 3, nullptr},
        {"2lissa 3 4 5 7 0 0 0 2", -1, " *** too few beads\n"},
        {"2lissajous 3 4 5 7 0 0 0", 80, nullptr},
        {"2lissa 3 4 5", -1, " *** needs at least 4 arguments\n"},
    };
    // Silences the "Constructing" line, so an accepted command prints nothing, while refusals are
    // still reported.
    params.verbose = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The two commands have different minimums, ten beads for lissa and three for 2lissa. A
        // refused line must leave this triangle in place.
        build_test_knot({{{{1, 1, 1}, {2, 2, 2}, {3, 1, 1}}, true}});
        std::string out = run(c.line);
        if (c.beads < 0) {
            EXPECT_EQ(out, c.message);
            EXPECT_EQ(knot.bead_count, 3);
        } else {
            EXPECT_EQ(out, "");
            EXPECT_EQ(knot.bead_count, c.beads);
        }
    }
    // Square waves leave only the values plus and minus R (and 0 for the 2-mode height).
    run("torus function 2");
    // The wave functions chosen through the torus command drive the Lissajous constructors too.
    run("lissa 3 2 5 0.7 0.2");
    for (int i = 0; i < knot.bead_count; i++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(std::fabs(knot.bead_positions[i][k]), 8.25);
    run("2lissa 3 4 5 7 0.1 0.2 0.3");
    for (int i = 0; i < knot.bead_count; i++) {
        // Two waves of 4.125 either cancel to 0 or add up to 8.25, both exactly, so plain equality
        // is enough.
        double z = std::fabs(knot.bead_positions[i].z);
        EXPECT_TRUE(z == 0 || z == 8.25) << z;
    }
}

// ---- Lines ----

TEST_F(ConstructTest, LineForms) {
    struct Case {
        const char* line;
        // Expected number of beads, or -1 when the line must be refused and the triangle kept.
        int beads;
        Vec3 first, last;
        const char* output;
    } cases[] = {
        {"line", 15, {0, 0, 0}, {0, 0, 14}, ""},
        {"line 0 0 0 10 0 0", 15, {0, 0, 0}, {10, 0, 0}, ""},
        {"line from 0 0 0 to 10 0 0 trim 1", 15, {1, 0, 0}, {9, 0, 0}, ""},
        {"line edges 4 from 0 0 0 to 0 8 0", 5, {0, 0, 0}, {0, 8, 0}, "beads from 5 to 5\n"},
        {"line from 1 1 1 ignored to 2 2 2", 15, {1, 1, 1}, {2, 2, 2}, ""},
        {"line from 0 0 0 to 1 1 1 incr 0 0 1", -1, {}, {}, " *** can't set from, to and incr at once\n"},
        {"line from 0 0 0 to 10 0 0 trim 5", -1, {}, {}, " *** value of 5.000000 for trim too large\n"},
        {"line number 1.5", -1, {}, {}, " *** expecting an integer for number of beads:\nline number NBEADS\n"},
        {"line direction 1 2", -1, {}, {},
         " *** expecting three coordinate values:\nline direction XDIR YDIR ZDIR\n"},
        {"line 1 2", -1, {}, {}, " *** incorrect use of command\n"},
        {"line from 1 2", -1, {}, {}, " *** incorrect use of command\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Line settings carry over from one command to the next, so without this reset the end
        // points or bead count of one case would shape the next.
        reset_construction_settings();
        build_test_knot({{{{1, 1, 1}, {2, 2, 2}, {3, 1, 1}}, true}});
        EXPECT_EQ(run(c.line), c.output);
        if (c.beads < 0) {
            EXPECT_EQ(knot.bead_count, 3);
            continue;
        }
        ASSERT_EQ(knot.component_count, 1);
        ASSERT_EQ(knot.bead_count, c.beads);
        EXPECT_EQ(knot.component_table[0].closed, 0);
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(knot.bead_positions[0][k], c.first[k], 1e-12);
            EXPECT_NEAR(knot.bead_positions[c.beads - 1][k], c.last[k], 1e-12);
        }
    }
}

TEST_F(ConstructTest, LineSettingsPersistUntilReset) {
    // The bounds may come in either order. Each later line then has a bead count between them,
    // both included, hence the repeated runs.
    EXPECT_EQ(run("line beads 20 10"), "beads from 10 to 20\n");
    for (int i = 0; i < 20; i++) {
        run("line");
        EXPECT_GE(knot.bead_count, 10);
        EXPECT_LE(knot.bead_count, 20);
    }
    run("line number 4");
    run("line direction 1 0 0");
    run("line");
    ASSERT_EQ(knot.bead_count, 4);
    // The spacing stays 1 when only the direction is set, so the fourth bead is at x = 3.
    EXPECT_EQ(knot.bead_positions[3].x, 3);
    reset_construction_settings();
    run("line");
    EXPECT_EQ(knot.bead_count, 15);
    EXPECT_EQ(knot.bead_positions[14].z, 14);
    // The setting is accepted without a word; the minimum of two beads is checked when a line is
    // built.
    EXPECT_EQ(run("line number 1"), "");
    EXPECT_EQ(run("line"), " *** line must have at least two beads\n");
}

// ---- Circles and Hopf fibres ----

TEST_F(ConstructTest, UnknotForms) {
    run("unknot 4");
    ASSERT_EQ(knot.bead_count, 4);
    // The second of four beads is a quarter turn on, at (0, R).
    EXPECT_NEAR(knot.bead_positions[1].x, 0, 1e-12);
    EXPECT_NEAR(knot.bead_positions[1].y, 8.25, 1e-12);
    run("unknot 2");
    // Fewer than three beads cannot make a circle, so 2 falls back to the default count.
    EXPECT_EQ(knot.bead_count, 80);
    run("unknot -20");
    ASSERT_EQ(knot.bead_count, 20);
    EXPECT_LT(knot.bead_positions[1].y, 0);  // the opposite sense
    // The grid is 3 by 3 with its middle at the origin, so cell 4 puts the centre there and cell 0
    // at (-1, -1, 0). The distance check holds for whichever plane the random normal gives.
    run("unknot 30 2 grid 3 4 random");
    ASSERT_EQ(knot.bead_count, 30);
    for (int i = 0; i < 30; i++) EXPECT_NEAR(distance(knot.bead_positions[i], {0, 0, 0}), 2, 1e-12);
    run("unknot 30 2 grid 3 0 1 0 0");
    for (int i = 0; i < 30; i++) EXPECT_NEAR(distance(knot.bead_positions[i], {-1, -1, 0}), 2, 1e-12);

    // Centre and normal given: every bead at the radius from the centre, in the plane.
    run("unknot 24 3 1 2 3 0 0 5");
    for (int i = 0; i < 24; i++) {
        const Vec3& v = knot.bead_positions[i];
        EXPECT_NEAR(distance(v, {1, 2, 3}), 3, 1e-12);
        EXPECT_NEAR(v.z, 3, 1e-12);
    }
    // Three numbers after the radius are a normal, with the centre left at the origin, so the
    // beads lie in the plane x + y + z = 0.
    run("unknot 12 1 1 1 1");
    for (int i = 0; i < 12; i++) {
        const Vec3& v = knot.bead_positions[i];
        EXPECT_NEAR(v.x + v.y + v.z, 0, 1e-12);
        EXPECT_NEAR(distance(v, {0, 0, 0}), 1, 1e-12);
    }
    EXPECT_EQ(run("unknot 12 1 grid 0 4 0 0 1"), " *** can't have a grid size of 0\n");
    EXPECT_EQ(knot.bead_count, 12);
}

// Any two distinct fibres of the Hopf fibration are linked circles with linking number one.
TEST_F(ConstructTest, HopfFibres) {
    // Two angles give a single fibre, here the circle of radius 2 about the origin in the plane z
    // = 0.
    run("hopf 180 0");
    ASSERT_EQ(knot.bead_count, 80);
    for (int i = 0; i < 80; i++) {
        EXPECT_NEAR(distance(knot.bead_positions[i], {0, 0, 0}), 2, 1e-12);
        EXPECT_NEAR(knot.bead_positions[i].z, 0, 1e-12);
    }
    build_test_knot({{{{1, 0, 0.5}, {0, 1, -0.3}, {-1, -1, 1}}, true}});
    // Without arguments each bead of the present knot supplies one fibre and the knot is replaced:
    // three beads become three circles of 80.
    run("hopf");
    ASSERT_EQ(knot.component_count, 3);
    EXPECT_EQ(knot.bead_count, 240);
    for (int i = 0; i < 3; i++)
        for (int j = i + 1; j < 3; j++) EXPECT_EQ(std::fabs(linking_number(component_beads(i), component_beads(j))), 1);

    // The fibre over the pole passes through infinity; its beads stay finite.
    run("hopf 0 0 1");
    ASSERT_EQ(knot.bead_count, 80);
    for (int i = 0; i < 80; i++)
        for (int k = 0; k < 3; k++) EXPECT_TRUE(std::isfinite(knot.bead_positions[i][k]));
    build_test_knot({});
    // An empty knot supplies no points, so the command does nothing and reports nothing.
    EXPECT_EQ(run("hopf"), "");
    EXPECT_EQ(knot.bead_count, 0);
}

TEST_F(ConstructTest, BeadTour) {
    // The beads jump back and forth along a line, and the shortest tour visits them in the order
    // of x.
    build_test_knot({{{{0, 0, 0}, {5, 0, 0}, {1, 0, 0}, {4, 0, 0}, {2, 0, 0}, {3, 0, 0}}, true}});
    EXPECT_EQ(run("tsp"), "");
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_EQ(component_size(0), 6);
    for (int i = 0; i < 6; i++) EXPECT_EQ(knot.bead_positions[i].x, i);
    EXPECT_EQ(knot.saved_bead_positions[1].x, 5);  // the old order is kept in the saved positions
    build_test_knot({{{{0, 0, 0}, {5, 0, 0}, {1, 0, 0}}, true}});
    // Three beads are refused with a message and stay in their old order, so bead 1 is still at x
    // = 5.
    EXPECT_EQ(run("tsp"), "need more beads\n");
    EXPECT_EQ(knot.bead_positions[1].x, 5);
}

}  // namespace
