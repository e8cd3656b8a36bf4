// The random constructions' workers directly: refusals that must leave the knot as it was, the
// closed-orbit search on an empty knot, the smooth-tube hints' limits, and the geometry of the 20
// reference directions of the random-direction test (equal cells, so uniform counts are equal).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "construct/lorenz.h"
#include "construct/random_knots.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/command.h"
#include "core/geometry.h"
#include "core/random.h"
#include "core/runtime.h"
#include "knot_test_support.h"
#include "model/draw_mode.h"
#include "model/knot_memory.h"

void register_construction_commands();

namespace {

class RandomConstructionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_default_parameters();
        // Headless: with windows and smooth tubes a random knot gives its once-a-run hint, which
        // one test counts.
        graphics_enabled = 0;
        build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true}});
        sRand(5);
    }
    void TearDown() override {
        capture_output = 0;
        graphics_enabled = 0;
    }
    template <typename Fn>
    std::string captured(Fn fn) {
        captured_output.clear();
        capture_output = 1;
        fn();
        capture_output = 0;
        return captured_output;
    }
};

// Whatever the keyword, the command stores the undo snapshot first: also when it then refuses.
TEST_F(RandomConstructionTest, EveryRandomCommandStoresTheUndoSnapshotFirst) {
    static bool registered = false;
    if (!registered) register_construction_commands(), registered = true;
    for (const char* line : {"random sideways", "random chain 1 1 1 1", "random braid 1 1"}) {
        undo_armed = 1;
        const std::string before = last_undo_name();
        captured([&] { execute_command_line(line); });
        EXPECT_EQ(undo_armed, 0) << line;
        EXPECT_NE(last_undo_name(), before) << line;
        EXPECT_TRUE(memo_entry_exists(last_undo_name().c_str())) << line;
    }
}

TEST_F(RandomConstructionTest, UniformWorkerRefusesKindsOtherThanBoxAndEllipsoid) {
    const double reals[8] = {0, 10, 0, 0, 0, 0, 0, 0};
    std::string out = captured([&] { random_uniform_knot('x', 10, reals, 1); });
    EXPECT_NE(out.find("unknown kind `x' of random knot"), std::string::npos) << out;
    EXPECT_EQ(knot.bead_count, 3);
    EXPECT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.bead_positions[1].x, 1.0);
}

// A box of no extent along an axis draws only its centre there: the ellipsoid test must accept
// those points (and not loop for ever on 0/0).
TEST_F(RandomConstructionTest, FlatEllipsoidBoxKeepsItsPlane) {
    const double reals[8] = {0, 30, 0, 2, 0, 4, 1, 1};
    random_uniform_knot('e', 30, reals, 7);
    ASSERT_EQ(knot.bead_count, 30);
    for (int i = 0; i < 30; i++) {
        const Vec3& p = knot.bead_positions[i];
        EXPECT_EQ(p.z, 1.0);
        EXPECT_LE((p.x - 1) * (p.x - 1) + (p.y - 2) * (p.y - 2) / 4, 1.0 + 1e-12);
    }
}

TEST_F(RandomConstructionTest, ClosedOrbitSearchNeedsTwoBeads) {
    build_test_knot({});
    Vec3 point{1, 0, 0};
    std::string out = captured([&] { find_closed_orbit(5, 0, 20, point, 0.5, 10, 28, 8.0 / 3, 0.001); });
    EXPECT_NE(out.find("too few beads"), std::string::npos) << out;
    EXPECT_EQ(point.x, 1.0);
    build_test_knot({{{{0, 0, 0}}, false}});
    captured([&] { find_closed_orbit(5, 0, 20, point, 0.5, 10, 28, 8.0 / 3, 0.001); });
    EXPECT_EQ(knot.bead_count, 1);
    EXPECT_EQ(point.x, 1.0);
}

// The search of two beads with a huge tolerance succeeds at the first trial; skip 0 keeps the point.
TEST_F(RandomConstructionTest, ClosedOrbitSearchKeepsTheFirstCloseStretch) {
    Vec3 point{1, 2, 3};
    captured([&] { find_closed_orbit(4, 2, 0, point, 1e9, 10, 28, 8.0 / 3, 0.001); });
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.bead_count, 2);
    EXPECT_EQ(knot.component_table[0].closed, 0);
    EXPECT_EQ(knot.bead_positions[0].y, 2.0);
    EXPECT_EQ(point.z, 3.0);
}

TEST_F(RandomConstructionTest, SmoothTubeHintOnceForKnotsThreeTimesForChains) {
    graphics_enabled = 1;
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    const double reals[8] = {0, 10, 0, 0, 0, 0, 0, 0};
    auto hints = [](const std::string& s) {
        int n = 0;
        for (std::size_t at = s.find("These kinds of knots look funny"); at != std::string::npos;
             at = s.find("These kinds of knots look funny", at + 1))
            n++;
        return n;
    };
    std::string knots = captured([&] {
        for (int i = 0; i < 4; i++) random_uniform_knot('u', 10, reals, 1);
    });
    std::string chains = captured([&] {
        for (int i = 0; i < 5; i++) random_chain(10, reals, 1);
    });
    EXPECT_EQ(hints(knots), 1);
    EXPECT_EQ(hints(chains), 3);
    knot_drawing_mode = DRAW_CYLINDERS | DRAW_BEADS;
}

// The 20 directions are the vertices of a regular dodecahedron: unit vectors summing to zero, each
// with exactly three nearest neighbours at the edge angle (cos = sqrt(5)/3).
TEST(RandomDirectionCells, ReferenceDirectionsFormARegularDodecahedron) {
    double sum[3] = {0, 0, 0};
    for (int i = 0; i < 20; i++) {
        const double a[3] = {kTestDirections[i].x, kTestDirections[i].y, kTestDirections[i].z};
        EXPECT_NEAR(a[0] * a[0] + a[1] * a[1] + a[2] * a[2], 1.0, 1e-5);
        for (int c = 0; c < 3; c++) sum[c] += a[c];
        std::vector<double> dots;
        for (int j = 0; j < 20; j++)
            if (j != i) {
                const double b[3] = {kTestDirections[j].x, kTestDirections[j].y, kTestDirections[j].z};
                dots.push_back(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
            }
        std::sort(dots.rbegin(), dots.rend());
        for (int k = 0; k < 3; k++) EXPECT_NEAR(dots[k], std::sqrt(5.0) / 3, 1e-5) << i;
        EXPECT_LT(dots[3], std::sqrt(5.0) / 3 - 0.1) << i;
    }
    for (double s : sum) EXPECT_NEAR(s, 0.0, 1e-5);
}

}  // namespace
