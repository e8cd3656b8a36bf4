// The BFACF chain against its exact small-z law. Edges are drawn uniformly and a +2 move in a given
// direction is taken with z^2 / (1 + 3 z^2) against 1 / (1 + 3 z^2) for its reverse, so a polygon of
// n edges has stationary weight n z^n and a length class n weight n p_n z^n, p_n counting the
// polygons up to translation: p_4 = 3, p_6 = 22, p_8 = 207 on the cubic lattice. A knotted polygon
// cannot shrink below its type's minimal length (24 edges for the trefoil) and at small z sits there.
#include <gtest/gtest.h>

#include <map>

#include "core/random.h"
#include "lattice/bfacf_moves.h"
#include "lattice/clk_engine.h"
#include "lattice_support.h"

using lattice_test::build_engine;
using lattice_test::knot_determinant;
using lattice_test::lattice_trefoil;
using lattice_test::unit_square;

namespace {

// Runs `steps` attempted moves from the chain at fugacity z and returns how often each length was
// seen after every attempt (rejected attempts count: the chain stayed). The knot is recentred
// every few thousand attempts so that the lattice's border never refuses a move.
struct SmallZRun {
    std::map<int, long long> lengths;
    int minimum = 1 << 30;
    long determinant = 0;
};

SmallZRun run_at(const lattice_test::Chain& chain, double z, long long burn_in, long long steps, int seed) {
    ClkLattice saved_lattice = clk_lattice;
    const double saved_z = clk_z;
    clk_set_lattice_dimensions(128, 128, 128);
    clk_z = z;
    ClkEngine* e = build_engine({chain});
    sRand(seed);
    SmallZRun r;
    for (long long i = 0; i < burn_in + steps; i++) {
        bfacf_step(e);
        if (i % 4096 == 0) clk_recentre(e);
        if (i >= burn_in) {
            r.lengths[e->edge_count]++;
            if (e->edge_count < r.minimum) r.minimum = e->edge_count;
        }
    }
    r.determinant = knot_determinant(lattice_test::component_points(e->first_component));
    EXPECT_EQ(clk_check_integrity(e), 0);
    clk_destroy_engine(e);
    clk_z = saved_z;
    clk_lattice = saved_lattice;
    return r;
}

}  // namespace

TEST(BfacfSmallZ, UnknotLengthsFollowNTimesPnTimesZToTheN) {
    struct Case {
        double z;
        int seed;
    };
    const Case cases[] = {{0.1, 11}, {0.15, 23}};
    for (const Case& c : cases) {
        SmallZRun r = run_at(unit_square(), c.z, 20000, 4000000, c.seed);
        const double z2 = c.z * c.z;
        const double h4 = static_cast<double>(r.lengths[4]);
        // n p_n z^n relative to length 4: 6 * 22 z^2 / (4 * 3) and 8 * 207 z^4 / (4 * 3).
        const double want6 = 11.0 * z2, want8 = 138.0 * z2 * z2;
        EXPECT_NEAR(r.lengths[6] / h4, want6, 0.04 * want6) << "z = " << c.z;
        EXPECT_NEAR(r.lengths[8] / h4, want8, 0.10 * want8) << "z = " << c.z;
        EXPECT_EQ(r.minimum, 4);
        for (const auto& kv : r.lengths) EXPECT_EQ(kv.first % 2, 0) << "odd length " << kv.first;
    }
}

TEST(BfacfSmallZ, TrefoilSitsAtItsMinimalLength) {
    const lattice_test::Chain start = lattice_trefoil(2.6);
    ASSERT_EQ(knot_determinant(start), 3);
    ASSERT_GT(static_cast<int>(start.size()), 24);
    SmallZRun r = run_at(start, 0.02, 3000000, 1000000, 7);
    EXPECT_EQ(r.minimum, 24) << "the trefoil's minimal lattice length is 24";
    long long at_24 = r.lengths[24], total = 0;
    for (const auto& kv : r.lengths) total += kv.second;
    EXPECT_GT(static_cast<double>(at_24) / static_cast<double>(total), 0.9);
    EXPECT_EQ(r.determinant, 3) << "BFACF keeps the knot type";
}
