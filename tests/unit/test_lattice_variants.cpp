// The variant move sets and the engine's road to the knot. KJC and move 0 keep the length (and,
// as every local move, the knot type); BFACFq's table gives the law P(n) ∝ n^q p_n z^n by detailed
// balance; xBFACF keeps one edge per slot of the xy-projection; the pivot ends when it finds no pair.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/random.h"
#include "lattice/bfacf_moves.h"
#include "lattice/clk_command.h"
#include "lattice/clk_variants.h"
#include "lattice_support.h"
#include "model/knot_arrays.h"
#include "output_capture.h"

using lattice_test::build_engine;
using lattice_test::Chain;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long long kSteps = 400000;
#else
constexpr long long kSteps = 4000000;
#endif

std::vector<int> occupancy_snapshot(const ClkEngine* e) {
    std::vector<int> sites;
    for (int i = 0; i < e->edge_count; i++) sites.push_back(clk_site_index(e->pool[i]->start));
    return sites;
}

struct Means {
    std::vector<double> sums;
    std::vector<long long> counts;
    explicit Means(int batches) : sums(batches, 0), counts(batches, 0) {}
    void add(int b, double x) {
        sums[b] += x;
        counts[b]++;
    }
    double mean() const {
        double s = 0;
        long long c = 0;
        for (size_t b = 0; b < sums.size(); b++) s += sums[b], c += counts[b];
        return s / c;
    }
    double error() const {
        double m = mean(), v = 0;
        for (size_t b = 0; b < sums.size(); b++) v += (sums[b] / counts[b] - m) * (sums[b] / counts[b] - m);
        return std::sqrt(v / (sums.size() - 1) / sums.size());
    }
};

}  // namespace

TEST(LatticeVariants, FixedLengthMethodsKeepLengthAndKnotType) {
    Chain trefoil = lattice_test::lattice_trefoil(3.0);
    ASSERT_EQ(lattice_test::knot_determinant(trefoil), 3);
    for (ClkStepFunction step : {kjc_step, move0_step}) {
        ClkEngine* e = build_engine({trefoil});
        int length = e->edge_count;
        sRand(77);
        long long made = 0;
        for (int check = 0; check < 10; check++) {
            for (long long s = 0; s < kSteps / 20; s++) made += step(e);
            ASSERT_EQ(e->edge_count, length);
            ASSERT_EQ(clk_check_integrity(e), 0);
            ASSERT_EQ(lattice_test::knot_determinant(lattice_test::component_points(e->first_component)), 3);
        }
        EXPECT_GT(made, kSteps / 100) << "the method moves the knot";
        clk_destroy_engine(e);
    }
}

// With the -2 half refused (the component at its minimum length), a kink jump must not make the
// +2 half alone: the length stays put.
TEST(LatticeVariants, KinkJumpDoesNothingWhenItsMinusTwoIsRefused) {
    ClkEngine* e = build_engine({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}}});
    clk_set_edge_limits(e, e->edge_count, 2000000000, 0);
    sRand(5);
    for (int i = 0; i < 200000; i++) {
        kjc_step(e);
        ASSERT_EQ(e->edge_count, 8) << "step " << i;
    }
    EXPECT_EQ(clk_check_integrity(e), 0);
    clk_destroy_engine(e);
}

// A 1 x 10 rectangle as wide as a 12-site lattice allows has its end kinks on the outermost layer:
// a kink jump there must neither lose its two edges nor end the program when its return is barred.
TEST(LatticeVariants, KinkJumpAtTheWallKeepsTheLength) {
    ClkLattice saved = clk_lattice;
    clk_set_lattice_dimensions(12, 12, 12);
    Chain strip;
    for (int x = 0; x <= 10; x++) strip.push_back({x, 0, 0});
    for (int x = 10; x >= 1; x--) strip.push_back({x, 1, 0});
    strip.push_back({0, 1, 0});
    ClkEngine* e = build_engine({strip}, 0);
    e->auto_centre = 0;  // the wall refuses instead of recentring
    int length = e->edge_count;
    sRand(8);
    for (int i = 0; i < 100000; i++) {
        kjc_step(e);
        ASSERT_EQ(e->edge_count, length) << "step " << i;
    }
    EXPECT_EQ(clk_check_integrity(e), 0);
    clk_destroy_engine(e);
    clk_set_lattice_dimensions(saved.nx, saved.ny, saved.nz);
}

TEST(LatticeVariants, PivotEndsWithoutAPairAndRefusalsChangeNothing) {
    ClkEngine* square = build_engine({lattice_test::unit_square()});
    sRand(3);
    for (int i = 0; i < 50; i++) EXPECT_EQ(pivot_step(square), 0);
    EXPECT_EQ(clk_check_integrity(square), 0);
    clk_destroy_engine(square);

    ClkEngine* e = build_engine({lattice_test::lattice_trefoil(3.0)});
    int length = e->edge_count;
    sRand(11);
    int made = 0;
    for (int i = 0; i < 3000; i++) {
        std::vector<int> before = occupancy_snapshot(e);
        int r = pivot_step(e);
        made += r;
        if (!r) {
            ASSERT_EQ(occupancy_snapshot(e), before) << "a refused pivot moved the knot";
        }
        ASSERT_EQ(e->edge_count, length);
    }
    EXPECT_EQ(clk_check_integrity(e), 0);
    EXPECT_GT(made, 0);
    clk_destroy_engine(e);
}

TEST(LatticeVariants, QTableRows) {
    ClkEngine* e = build_engine({lattice_test::unit_square()});
    const double z = 0.2;
    for (double q : {1.0, 2.0, 3.5}) {
        clk_init_q_prob_table(e, kClkQTableRows, 0, z, q);
        const double* row4 = clk_q_row(e, 4);
        ASSERT_NE(row4, nullptr);
        double eq = q - 1;
        EXPECT_NEAR(row4[2], std::pow(2, eq) / (std::pow(2, eq) + 3 * z * z * std::pow(4, eq)), 1e-12);
        if (q == 1.0) {
            double d = 1 + 3 * z * z;
            for (int n : {4, 100, 16007}) {
                EXPECT_NEAR(clk_q_row(e, n)[0], z * z / d, 1e-12);
                EXPECT_NEAR(clk_q_row(e, n)[1], (1 + z * z) / (2 * d), 1e-12);
                EXPECT_NEAR(clk_q_row(e, n)[2], 1 / d, 1e-12);
            }
        }
        EXPECT_EQ(clk_q_row(e, 3)[0], 0.0);
        EXPECT_EQ(clk_q_row(e, kClkQTableRows), nullptr);
    }
    clk_destroy_engine(e);
}

// Detailed balance of BFACFq: a +2 move from n edges and the -2 move back share one denominator,
// so pi(n+2) / pi(n) = z^2 ((n+2)/n)^q per polygon and P(n) ∝ n^q p_n z^n (p_4 = 3, p_6 = 22,
// p_8 = 207).
TEST(LatticeVariants, BfacfqLengthLaw) {
    const double z = 0.1, q = 2.0;
    ClkEngine* e = build_engine({lattice_test::unit_square()});
    clk_init_q_prob_table(e, kClkQTableRows, 0, z, q);
    sRand(424242);
    const int batches = 50;
    Means r6(batches), r8(batches);
    long long visits[3] = {0, 0, 0};
    for (int b = 0; b < batches; b++) {
        long long v[3] = {0, 0, 0};
        for (long long s = 0; s < 2 * kSteps / batches; s++) {
            bfacfq_step(e);
            int n = e->edge_count;
            if (n == 4) v[0]++;
            else if (n == 6) v[1]++;
            else if (n == 8) v[2]++;
        }
        r6.add(b, static_cast<double>(v[1]) / v[0]);
        r8.add(b, static_cast<double>(v[2]) / v[0]);
        for (int k = 0; k < 3; k++) visits[k] += v[k];
    }
    double exact6 = std::pow(6.0 / 4, q) * 22.0 / 3 * z * z;
    double exact8 = std::pow(8.0 / 4, q) * 207.0 / 3 * std::pow(z, 4);
    EXPECT_NEAR(static_cast<double>(visits[1]) / visits[0], exact6, 5 * r6.error() + 2e-3);
    EXPECT_NEAR(static_cast<double>(visits[2]) / visits[0], exact8, 5 * r8.error() + 1e-3);
    // Plain BFACF's ratio (q = 1) lies well outside those bands.
    EXPECT_GT(std::fabs(exact6 - 6.0 / 4 * 22.0 / 3 * z * z), 10 * r6.error());
    EXPECT_EQ(clk_check_integrity(e), 0);
    clk_destroy_engine(e);
}

// The map holds exactly the slots of the edges in use, each once, after long runs that also push
// the knot against the walls of a small lattice (recentring inside a +2 move).
TEST(LatticeVariants, XbfacfMapStaysExactThroughRecentring) {
    ClkLattice saved = clk_lattice;
    clk_set_lattice_dimensions(24, 24, 24);
    double saved_z = clk_z;
    clk_z = 0.3;  // above the critical value: the knot grows to the walls
    ClkEngine* e = build_engine({lattice_test::unit_square()});
    e->auto_centre = 1;
    clk_build_edge_map(e);
    ASSERT_EQ(clk_edge_map_consistent(e), 1);
    sRand(99);
    IVec3 first_offset = e->offset;
    bool recentred = false;
    for (int check = 0; check < 40; check++) {
        for (int s = 0; s < kSteps / 200; s++) xbfacf_step(e);
        recentred = recentred || !(e->offset.x == first_offset.x && e->offset.y == first_offset.y &&
                                   e->offset.z == first_offset.z);
        ASSERT_EQ(clk_edge_map_consistent(e), 1) << "check " << check;
        ASSERT_EQ(clk_check_integrity(e), 0);
    }
    EXPECT_GT(e->edge_count, 4);
    EXPECT_TRUE(recentred);
    clk_destroy_engine(e);
    clk_z = saved_z;
    clk_set_lattice_dimensions(saved.nx, saved.ny, saved.nz);
}

// A knot loaded with overlapping projections (the lattice trefoil's crossings stack edges over one
// another) keeps them counted; xBFACF moves never add an overlap.
TEST(LatticeVariants, XbfacfNeverAddsAProjectedOverlap) {
    ClkEngine* e = build_engine({lattice_test::lattice_trefoil(3.0)});
    clk_build_edge_map(e);
    auto overlaps = [&]() {
        int extra = 0;
        for (int i = 0; i < clk_lattice.nxy * 3; i++) extra += e->edge_map[i] > 1 ? e->edge_map[i] - 1 : 0;
        return extra;
    };
    int before = overlaps();
    EXPECT_GT(before, 0);
    sRand(1234);
    long long made = 0;
    for (int check = 0; check < 20; check++) {
        for (int s = 0; s < kSteps / 100; s++) made += xbfacf_step(e);
        int now = overlaps();
        ASSERT_LE(now, before) << "check " << check;
        before = now;
        ASSERT_EQ(clk_edge_map_consistent(e), 1);
        ASSERT_EQ(lattice_test::knot_determinant(lattice_test::component_points(e->first_component)), 3);
    }
    EXPECT_GT(made, 0);
    clk_destroy_engine(e);
}

TEST(LatticeDisplay, EquilateralAndCornerModes) {
    ensure_knot_capacity(100, 4);
    CaptureOutput out;
    const struct {
        Chain chain;
        int equilateral;
        int beads;
        int closed;
    } cases[] = {
        {lattice_test::unit_square(), 1, 4, 1},
        {lattice_test::unit_square(), 0, 4, 1},
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}}, 1, 8, 1},
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}}, 0, 4, 1},
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, 1, 4, 0},
    };
    for (const auto& c : cases) {
        ClkEngine* e = build_engine({c.chain});
        clk_settings.equilateral = static_cast<unsigned char>(c.equilateral);
        clk_engine_to_knot(e);
        EXPECT_EQ(knot.bead_count, c.beads);
        EXPECT_EQ(knot.component_count, 1);
        EXPECT_EQ(knot.component_table[0].closed, c.closed);
        // Corner beads are corners of the chain: the first one lies on a point of the chain.
        bool on_chain = false;
        const Vec3& b0 = knot.bead_positions[0];
        for (const IVec3& p : c.chain) on_chain = on_chain || (b0.x == p.x && b0.y == p.y && b0.z == p.z);
        EXPECT_TRUE(on_chain);
        clk_destroy_engine(e);
    }
    EXPECT_EQ(out.take(), "");
    // An open chain cannot be shown by corners: said once, then shown whole.
    ClkEngine* open = build_engine({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}});
    clk_settings.equilateral = 0;
    clk_engine_to_knot(open);
    EXPECT_EQ(out.take(), " *** can't handle open-ended nonequilateral!\n");
    EXPECT_EQ(clk_settings.equilateral, 1);
    EXPECT_EQ(knot.bead_count, 4);
    clk_engine_to_knot(open);
    EXPECT_EQ(out.take(), "");
    clk_destroy_engine(open);
    ClkEngine* link = build_engine({lattice_test::unit_square(), {{5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}}});
    EXPECT_EQ(clk_news_string(link), "unknown");
    clk_destroy_engine(link);
}
