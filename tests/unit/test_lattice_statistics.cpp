// What the BFACF chain must do in the long run: its stationary law on unknotted polygons is
// P(n) ∝ n p_n z^n (p_n the cubic-lattice polygon counts), all polygons of one length are equally
// likely, and every move keeps the knot type (a trefoil stays a trefoil, never below 24 edges).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/random.h"
#include "lattice/bfacf_moves.h"
#include "lattice_support.h"

using lattice_test::build_engine;
using lattice_test::Chain;

#if defined(__SANITIZE_ADDRESS__)
constexpr long long kLawSteps = 1500000;
constexpr long long kTrefoilSteps = 300000;
#else
constexpr long long kLawSteps = 8000000;
constexpr long long kTrefoilSteps = 3000000;
#endif

static int axis_of(int d) { return d == CLK_EAST || d == CLK_WEST ? 0 : (d == CLK_NORTH || d == CLK_SOUTH ? 1 : 2); }

// The three shapes of 6-edge polygons from their directions in ring order: the flat 2 x 1 rectangle
// (4 corners), the folded domino (two edges two apart on one axis) and the skew hexagon of a cube.
static int hexagon_shape(const int* d) {
    int corners = 0;
    for (int i = 0; i < 6; i++) corners += d[i] != d[(i + 5) % 6];
    if (corners == 4) return 0;
    for (int i = 0; i < 6; i++)
        if (axis_of(d[i]) == axis_of(d[(i + 2) % 6])) return 1;
    return 2;
}

// Self-avoiding closed walks of n steps from the origin; each polygon is counted 2n times (start
// and orientation). Shapes are tallied for n = 6.
static void enumerate_polygons(int n, long long* polygons, long long shapes[3]) {
    std::vector<IVec3> path = {{0, 0, 0}};
    std::vector<int> dirs;
    long long walks = 0;
    long long shape_walks[3] = {0, 0, 0};
    std::function<void()> grow = [&]() {
        const IVec3 p = path.back();
        for (int d = 0; d < 6; d++) {
            IVec3 q = {p.x + clk_directions.step[d].x, p.y + clk_directions.step[d].y, p.z + clk_directions.step[d].z};
            int left = n - static_cast<int>(dirs.size()) - 1;
            if (std::abs(q.x) + std::abs(q.y) + std::abs(q.z) > left) continue;
            bool home = q.x == 0 && q.y == 0 && q.z == 0;
            if (home) {
                if (left != 0) continue;
                dirs.push_back(d);
                walks++;
                if (n == 6) shape_walks[hexagon_shape(dirs.data())]++;
                dirs.pop_back();
                continue;
            }
            bool seen = false;
            for (const IVec3& r : path) seen = seen || (r.x == q.x && r.y == q.y && r.z == q.z);
            if (seen || left == 0) continue;
            path.push_back(q);
            dirs.push_back(d);
            grow();
            path.pop_back();
            dirs.pop_back();
        }
    };
    grow();
    *polygons = walks / (2 * n);
    for (int k = 0; k < 3; k++) shapes[k] = shape_walks[k] / (2 * n);
}

TEST(LatticeStatistics, PolygonCountsTheLawUses) {
    long long p, shapes[3];
    enumerate_polygons(4, &p, shapes);
    EXPECT_EQ(p, 3);
    enumerate_polygons(6, &p, shapes);
    EXPECT_EQ(p, 22);
    EXPECT_EQ(shapes[0], 6);
    EXPECT_EQ(shapes[1], 12);
    EXPECT_EQ(shapes[2], 4);
    enumerate_polygons(8, &p, shapes);
    EXPECT_EQ(p, 207);
}

// Batch means: the chain's samples are correlated, so the standard error of a mean comes from the
// spread of the means of long batches.
struct BatchMean {
    std::vector<double> batch_sums;
    std::vector<long long> batch_counts;
    void add(int batch, double x) {
        if (batch >= static_cast<int>(batch_sums.size())) {
            batch_sums.resize(batch + 1, 0.0);
            batch_counts.resize(batch + 1, 0);
        }
        batch_sums[batch] += x;
        batch_counts[batch]++;
    }
    double mean() const {
        double s = 0;
        long long c = 0;
        for (size_t b = 0; b < batch_sums.size(); b++) { s += batch_sums[b]; c += batch_counts[b]; }
        return s / c;
    }
    double standard_error() const {
        double m = mean(), v = 0;
        int B = static_cast<int>(batch_sums.size());
        for (int b = 0; b < B; b++) {
            double mb = batch_sums[b] / batch_counts[b];
            v += (mb - m) * (mb - m);
        }
        return std::sqrt(v / (B - 1) / B);
    }
};

TEST(LatticeStatistics, LengthLawAndUniformPolygonsOfOneLength) {
    const double z = 0.1;
    const int lengths[] = {4, 6, 8, 10, 12};
    const double counts[] = {3, 22, 207, 2412, 31754};
    double weight[5], total = 0, mean_exact = 0;
    for (int k = 0; k < 5; k++) {
        weight[k] = lengths[k] * counts[k] * std::pow(z, lengths[k]);
        total += weight[k];
    }
    for (int k = 0; k < 5; k++) mean_exact += lengths[k] * weight[k] / total;

    double saved = clk_z;
    clk_z = z;
    ClkEngine* e = build_engine({lattice_test::unit_square()});
    sRand(20240611);
    const int batches = 100;
    const long long per_batch = kLawSteps / batches;
    BatchMean fraction[5], length_mean, shape[3], beyond;
    for (int b = 0; b < batches; b++) {
        for (long long s = 0; s < per_batch; s++) {
            bfacf_step(e);
            int n = e->edge_count;
            for (int k = 0; k < 5; k++) fraction[k].add(b, n == lengths[k] ? 1.0 : 0.0);
            beyond.add(b, n > 12 ? 1.0 : 0.0);
            if (n <= 12) length_mean.add(b, n);
            if (n == 6) {
                int d[6];
                const ClkEdge* x = e->first_component->first;
                for (int i = 0; i < 6; i++, x = x->next) d[i] = x->direction;
                int sh = hexagon_shape(d);
                for (int k = 0; k < 3; k++) shape[k].add(b, sh == k ? 1.0 : 0.0);
            }
        }
    }
    ASSERT_EQ(clk_check_integrity(e), 0);
    // The tail beyond 12 edges carries about 5e-5 of the law at this z.
    EXPECT_LT(beyond.mean(), 5e-4);
    for (int k = 0; k < 5; k++) {
        double exact = weight[k] / total;
        double tol = 5 * fraction[k].standard_error() + 1e-4;
        EXPECT_NEAR(fraction[k].mean(), exact, tol) << "P(" << lengths[k] << ")";
    }
    EXPECT_NEAR(length_mean.mean(), mean_exact, 5 * length_mean.standard_error() + 1e-3);
    const double shape_exact[3] = {6.0 / 22, 12.0 / 22, 4.0 / 22};
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(shape[k].mean(), shape_exact[k], 5 * shape[k].standard_error() + 2e-3) << "shape " << k;
    clk_destroy_engine(e);
    clk_z = saved;
}

TEST(LatticeStatistics, TrefoilKeepsItsTypeAndMinimalLength) {
    Chain trefoil = lattice_test::lattice_trefoil(3.0);
    ASSERT_EQ(lattice_test::knot_determinant(trefoil), 3);
    ASSERT_EQ(lattice_test::knot_determinant(lattice_test::unit_square()), 1);
    // The oracle tells the trefoil from the figure-eight's determinant 5 and the unknot's 1: a chain
    // that passed a strand through would change it.
    double saved = clk_z;
    clk_z = 0.17;  // below the critical fugacity: the knot shrinks towards its minimal 24 edges
    ClkEngine* e = build_engine({trefoil});
    ASSERT_EQ(clk_check_integrity(e), 0);
    sRand(4242);
    int shortest = e->edge_count;
    const int checks = 20;
    for (int c = 0; c < checks; c++) {
        for (long long s = 0; s < kTrefoilSteps / checks; s++) {
            bfacf_step(e);
            if (e->edge_count < shortest) shortest = e->edge_count;
        }
        ASSERT_EQ(clk_check_integrity(e), 0);
        ASSERT_EQ(lattice_test::knot_determinant(lattice_test::component_points(e->first_component)), 3) << "check " << c;
    }
    EXPECT_GE(shortest, 24);
    EXPECT_LT(shortest, static_cast<int>(trefoil.size()));
    clk_destroy_engine(e);
    clk_z = saved;
}

static IVec3 knot_point(const ClkEngine* e, const IVec3& p) { return IVec3{p.x - e->offset.x, p.y - e->offset.y, p.z - e->offset.z}; }
static bool same(const IVec3& a, const IVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Long runs on a link with an open chain and a frozen component: every invariant holds throughout,
// the frozen component never moves and the open chain keeps its ends.
TEST(LatticeStatistics, IntegrityAfterLongRunsOnALinkWithFrozenParts) {
    Chain ring = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}};
    Chain fixed = {{5, 5, 5}, {6, 5, 5}, {6, 6, 5}, {5, 6, 5}};
    Chain open = {{-6, 0, 0}, {-6, 1, 0}, {-6, 2, 0}, {-6, 3, 0}, {-6, 4, 0}};
    ClkEngine* e = build_engine({ring, fixed, open});
    clk_freeze_thaw_component(e, 1, 1);
    ClkComponent* frozen = e->first_component->next;
    ClkComponent* chain = e->last_component;
    // Recentring may move the whole knot; its knot coordinates (start - offset) stay.
    IVec3 head = knot_point(e, chain->first->start), tail = knot_point(e, chain->last->start);
    Chain fixed_sites = lattice_test::component_points(frozen);
    for (IVec3& p : fixed_sites) p = knot_point(e, p);
    clk_z = 0.2;
    clk_set_move_probabilities(e, 1, 1, 0);
    sRand(99);
    for (int round = 0; round < 10; round++) {
        bfacf_steps(e, kTrefoilSteps / 10);
        // The check takes closed chains; the open one is checked by its ends and its count.
        ASSERT_EQ(e->edge_count, e->first_component->edge_count + frozen->edge_count + chain->edge_count);
        for (int i = 0; i < e->edge_count; i++) ASSERT_EQ(e->pool[i]->pool_index, i);
        ASSERT_EQ(frozen->edge_count, 4);
        Chain now = lattice_test::component_points(frozen);
        for (int k = 0; k < 4; k++) ASSERT_TRUE(same(knot_point(e, now[k]), fixed_sites[k])) << "edge " << k;
        ASSERT_TRUE(same(knot_point(e, chain->first->start), head));
        ASSERT_TRUE(same(knot_point(e, chain->last->start), tail));
        ASSERT_EQ(chain->first->flag & chain->last->flag & 1, 1);
        // Sites: every edge start occupied, and as many occupied sites as starts plus the chain's end.
        int starts = 0;
        for (const ClkComponent* c = e->first_component; c; c = c->next) {
            const ClkEdge* x = c->first;
            for (int i = 0; i < c->edge_count; i++, x = x->next, starts++) {
                ASSERT_EQ(e->occupancy[clk_site_index(x->start)], 1);
                if (x != chain->last || c != chain) {
                    IVec3 end = {x->start.x + x->increment.x, x->start.y + x->increment.y, x->start.z + x->increment.z};
                    ASSERT_TRUE(end.x == x->next->start.x && end.y == x->next->start.y && end.z == x->next->start.z);
                }
            }
        }
        int sites = 0;
        for (int i = 0; i < clk_lattice.nxyz; i++) sites += e->occupancy[i];
        ASSERT_EQ(sites, starts + 1);
    }
    EXPECT_GT(e->accepted[0] + e->accepted[1] + e->accepted[2], 1000);
    clk_destroy_engine(e);
    clk_z = 0.20815;
}
