// The lattice engine and the BFACF moves: direction tables, building and pool regions, freezing,
// arc distances, integrity, the moves' refusals and wall hits, the probabilities and the census.
#include <gtest/gtest.h>

#include <string>

#include "core/parameters.h"
#include "core/random.h"
#include "lattice/bfacf_moves.h"
#include "lattice/clk_engine.h"
#include "lattice_support.h"
#include "output_capture.h"

using lattice_test::build_engine;
using lattice_test::Chain;
using lattice_test::unit_square;

static bool same(const IVec3& a, const IVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
static IVec3 lat(const ClkEngine* e, int x, int y, int z) { return IVec3{x + e->offset.x, y + e->offset.y, z + e->offset.z}; }
static int occupied_sites(const ClkEngine* e) {
    int n = 0;
    for (int i = 0; i < clk_lattice.nxyz; i++) n += e->occupancy[i] == 1;
    return n;
}

TEST(LatticeDirections, TableRowsAndDerivedTables) {
    struct Row { const char* name; IVec3 step; int opposite; int perp[4]; };
    const Row rows[6] = {{"North", {0, 1, 0}, 3, {2, 4, 1, 5}}, {"East", {1, 0, 0}, 2, {0, 4, 3, 5}},
                         {"West", {-1, 0, 0}, 1, {0, 4, 3, 5}}, {"South", {0, -1, 0}, 0, {2, 4, 1, 5}},
                         {"Up", {0, 0, 1}, 5, {0, 1, 2, 3}},     {"Down", {0, 0, -1}, 4, {0, 1, 2, 3}}};
    for (int d = 0; d < 6; d++) {
        SCOPED_TRACE(rows[d].name);
        EXPECT_STREQ(clk_directions.names[d], rows[d].name);
        EXPECT_TRUE(same(clk_directions.step[d], rows[d].step));
        EXPECT_EQ(clk_directions.opposite[d], rows[d].opposite);
        for (int k = 0; k < 4; k++) EXPECT_EQ(clk_directions.perpendicular_list[d][k], rows[d].perp[k]);
        EXPECT_EQ(clk_direction_index(rows[d].step), d);
        EXPECT_EQ(clk_directions.reflection[d][d], rows[d].opposite);
        EXPECT_EQ(clk_directions.cross[d][d], kClkNoDirection);
        EXPECT_EQ(clk_directions.cross_or_self[d][rows[d].opposite], rows[d].opposite);
    }
    EXPECT_EQ(clk_directions.cross[CLK_NORTH][CLK_EAST], CLK_DOWN);
    EXPECT_EQ(clk_directions.cross[CLK_NORTH][CLK_WEST], CLK_UP);
    EXPECT_EQ(clk_directions.cross[CLK_NORTH][CLK_UP], CLK_EAST);
    EXPECT_EQ(clk_directions.reflection[CLK_NORTH][CLK_EAST], CLK_EAST);
    const IVec3 not_unit[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {-1, 0, 1}, {5, -7, 3}};
    for (const IVec3& s : not_unit) {
        EXPECT_EQ(clk_direction_index(s), -1);
        EXPECT_EQ(clk_is_unit_step(s), 0);
    }
}

TEST(LatticeEngine, ClosedSquareBuildsFourMovableEdges) {
    ClkEngine* e = build_engine({unit_square()});
    EXPECT_EQ(e->component_count, 1);
    EXPECT_EQ(e->edge_count, 4);
    EXPECT_EQ(e->frozen_count, 0);
    EXPECT_EQ(e->first_component->flags & kClkOpenChain, 0);
    EXPECT_EQ(occupied_sites(e), 4);
    EXPECT_EQ(clk_check_integrity(e), 0);
    // Knot point (0, 0, 0) on the lattice's centre.
    EXPECT_TRUE(same(e->offset, IVec3{128, 128, 128}));
    for (int i = 0; i < e->pool_size; i++) ASSERT_EQ(e->pool[i]->pool_index, i);
    clk_destroy_engine(e);
}

TEST(LatticeEngine, OpenChainFreezesAndFlagsItsEnds) {
    Chain chain = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    ClkEngine* e = build_engine({chain});
    ClkComponent* c = e->first_component;
    EXPECT_EQ(c->flags & kClkOpenChain, kClkOpenChain);
    EXPECT_EQ(c->edge_count, 3);
    EXPECT_EQ(e->edge_count, 3);
    EXPECT_EQ(e->frozen_count, 2);
    EXPECT_EQ(occupied_sites(e), 4);
    EXPECT_EQ(c->first->flag, 1);
    EXPECT_EQ(c->last->flag, 1);
    EXPECT_LT(c->first->pool_index, 2);
    EXPECT_LT(c->last->pool_index, 2);
    EXPECT_TRUE(same(c->first->start, lat(e, 0, 0, 0)));
    EXPECT_TRUE(same(c->last->start, lat(e, 2, 0, 0)));
    // The released closing record sits in the free region.
    EXPECT_NE(e->pool[3]->increment.x, 0);
    // A 0 move next to a flagged end is refused, and so is a -2 move.
    ClkEdge* middle = c->first->next;
    EXPECT_EQ(bfacf_move_zero(e, middle), 0);
    EXPECT_EQ(bfacf_move_zero(e, c->first), 0);
    // Thawing keeps the ends frozen; freezing twice changes nothing the second time.
    EXPECT_EQ(clk_freeze_thaw_component(e, 0, 0), 1);
    EXPECT_EQ(e->frozen_count, 2);
    EXPECT_EQ(clk_freeze_thaw_component(e, 0, 1), 1);
    EXPECT_EQ(e->frozen_count, 3);
    EXPECT_EQ(clk_freeze_thaw_component(e, 0, 1), 1);
    EXPECT_EQ(e->frozen_count, 3);
    EXPECT_EQ(clk_freeze_thaw_component(e, 7, 1), 0);
    // Every step refuses: no movable edge.
    EXPECT_EQ(bfacf_steps(e, 100), 0);
    clk_destroy_engine(e);
}

TEST(LatticeEngine, OpenChainWithAdjacentEndsBuildsClosed) {
    ClkEngine* e = build_engine({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
    EXPECT_EQ(e->first_component->flags, 0);
    EXPECT_EQ(e->frozen_count, 0);
    clk_destroy_engine(e);
}

TEST(LatticeEngine, PlacementCentresOriginOrBoxMidpoint) {
    Chain far = {{10, 20, 30}, {11, 20, 30}, {11, 21, 30}, {10, 21, 30}};
    ClkEngine* at_origin = build_engine({far}, 1);
    EXPECT_TRUE(same(at_origin->first_component->first->start, IVec3{138, 148, 158}));
    clk_destroy_engine(at_origin);
    ClkEngine* at_box = build_engine({far}, 0);
    // Midpoint (10.5, 20.5, 30) rounds half away from zero to (11, 21, 30).
    EXPECT_TRUE(same(at_box->offset, IVec3{117, 107, 98}));
    IVec3 lo, hi;
    clk_bounding_box(&lo, &hi, at_box);
    EXPECT_TRUE(same(lo, IVec3{10, 20, 30}));
    EXPECT_TRUE(same(hi, IVec3{11, 21, 30}));
    int dx, dy, dz;
    clk_knot_extent(&dx, &dy, &dz, at_box);
    EXPECT_EQ(dx + 10 * dy + 100 * dz, 11);
    EXPECT_EQ(clk_recentre(at_box), 0);
    EXPECT_EQ(occupied_sites(at_box), 4);
    EXPECT_EQ(clk_check_integrity(at_box), 0);
    clk_destroy_engine(at_box);
    EXPECT_EQ(clk_recentre(nullptr), 1);
}

TEST(LatticeEngine, ArcDistancesAndLookups) {
    Chain ring10 = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}};
    Chain other = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
    ClkEngine* e = build_engine({ring10, other});
    ClkEdge* a = e->first_component->first;
    ClkEdge* b = a->next->next->next;
    EXPECT_EQ(clk_arc_distance(a, b), 3);
    EXPECT_EQ(clk_arc_distance(b, a), 3);
    EXPECT_EQ(clk_arc_distance(a, a->prev->prev), 2);
    EXPECT_EQ(clk_arc_distance(a, a), 10);
    EXPECT_EQ(clk_arc_distance(a, e->last_component->first), 1000000000);
    EXPECT_EQ(clk_point_arc_distance(e, IVec3{0, 0, 0}, IVec3{4, 1, 0}), 5);
    EXPECT_EQ(clk_point_arc_distance(e, IVec3{9, 9, 9}, IVec3{0, 0, 0}), -1);
    EXPECT_EQ(clk_point_arc_distance(e, IVec3{0, 0, 0}, IVec3{9, 9, 9}), -2);
    IVec3 p = {3, 1, 0};
    ClkEdge* found = clk_find_edge_at(e, &p);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(same(p, lat(e, 3, 1, 0)));  // left in lattice coordinates
    EXPECT_TRUE(same(found->start, p));
    IVec3 q = {3, 1, 0};
    EXPECT_EQ(clk_freeze_edge_at(e, &q), 1);
    EXPECT_EQ(e->frozen_count, 1);
    EXPECT_EQ(found->flag, 1);
    EXPECT_EQ(found->pool_index, 0);
    IVec3 none = {50, 50, 50};
    EXPECT_EQ(clk_freeze_edge_at(e, &none), 0);
    clk_set_edge_limits(e, 6, 40, 1);
    EXPECT_EQ(e->last_component->min_edges, 6);
    EXPECT_EQ(e->first_component->max_edges, 2000000000);
    clk_set_edge_limits(e, 2, 30, -1);
    EXPECT_EQ(e->first_component->max_edges, 30);
    EXPECT_EQ(clk_check_integrity(e), 0);
    clk_destroy_engine(e);
}

// Each row breaks one invariant of a square and names the code the check gives first.
TEST(LatticeEngine, IntegrityCodes) {
    struct Case { const char* what; void (*spoil)(ClkEngine*); int code; };
    const Case cases[] = {
        {"pool index", [](ClkEngine* e) { e->pool[1]->pool_index = 2; }, 1},
        {"prev link", [](ClkEngine* e) { e->first_component->first->prev = e->first_component->first; }, 2},
        {"next link", [](ClkEngine* e) { e->first_component->first->next->prev = e->first_component->first->next; }, 3},
        {"component", [](ClkEngine* e) { e->first_component->first->component = nullptr; }, 5},
        {"occupancy", [](ClkEngine* e) { e->occupancy[clk_site_index(e->first_component->first->start)] = 0; }, 8},
        {"start", [](ClkEngine* e) { e->first_component->first->next->start.z += 1; }, 9},
        {"direction", [](ClkEngine* e) { e->first_component->first->direction = CLK_UP; }, 10},
        {"short ring", [](ClkEngine* e) { e->first_component->edge_count = 3; }, 7},
        {"edge total", [](ClkEngine* e) { e->edge_count = 5; e->pool[4]->pool_index = 4; }, 6},
        {"step code", [](ClkEngine* e) { e->step_codes[2] ^= 1; }, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClkEngine* e = build_engine({unit_square()});
        c.spoil(e);
        EXPECT_EQ(clk_check_integrity(e), c.code);
        clk_destroy_engine(e);
    }
}

TEST(LatticeEngineDeathTest, PoolOverflowIsAConsistencyExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ClkEngine* e = clk_new_engine();
            ClkComponent* c = clk_new_component(e);
            Chain sq = unit_square();
            for (int k = 0; k < 4; k++) clk_append_edge(e, c, sq[k], sq[(k + 1) % 4]);
            clk_init_engine_pool(e, 1, 3, sq[0], sq[2]);
        },
        ::testing::ExitedWithCode(11), "yikes! 3 3");
}

// ---- Moves ----

TEST(BfacfMoves, ProbabilitiesFromZ) {
    double saved = clk_z;
    clk_z = 0.20815;
    ClkEngine* e = build_engine({unit_square()});
    ClkComponent* c = e->first_component;
    EXPECT_NEAR(c->p_minus2, 0.88497, 1e-5);
    EXPECT_NEAR(c->p_zero, 0.46166, 1e-5);
    EXPECT_NEAR(c->p_plus2, 0.038343, 1e-6);
    EXPECT_DOUBLE_EQ(c->thr_uturn, 1.0);
    EXPECT_DOUBLE_EQ(c->thr_generic, 1.0);
    EXPECT_DOUBLE_EQ(c->thr_straight, 4 * c->p_plus2);
    EXPECT_DOUBLE_EQ(c->thr_corner, c->p_zero + 3 * c->p_plus2);
    EXPECT_DOUBLE_EQ(c->thr_two_zero, 2 * c->p_zero);
    EXPECT_DOUBLE_EQ(c->z, 0.20815);
    int verbose = params.verbose;
    set_parameter("verbose", 1, 1);
    CaptureOutput out;
    clk_set_move_probabilities(e, 1, 0, 0);
    EXPECT_EQ(out.take(), "z = 0.208150,  p(-2) = 0.885, p(0) = 0.462, p(+2) = 0.038\n");
    clk_set_move_probabilities(e, 1, 0, 5);  // no such component: nothing set, nothing said
    clk_set_move_probabilities(nullptr, 1, 1, 0);
    EXPECT_EQ(out.take(), "");
    set_parameter("verbose", verbose, verbose);
    clk_p_plus2 = 0.5;
    ClkEngine* const live = clk_engine;  // an earlier test's engine, still owned by the command
    clk_engine = e;
    clk_apply_probabilities();
    clk_engine = live;
    EXPECT_DOUBLE_EQ(c->thr_straight, 2.0);
    clk_z = saved;
    clk_destroy_engine(e);
}

TEST(BfacfMoves, SquareCensusAndRefusedShrink) {
    ClkEngine* e = build_engine({unit_square()});
    int m2, m0, p2;
    clk_move_census(e, &m2, &m0, &p2);
    EXPECT_EQ(m2 * 100 + m0 * 10 + p2, 12);
    ClkComponent* c = e->first_component;
    EXPECT_EQ(bfacf_move_minus_two(e, c, c->first), 0);
    EXPECT_EQ(bfacf_move_zero(e, c->first), 0);  // the fourth corner is the square's own vertex
    EXPECT_EQ(clk_count_corners(e), 4);
    int k1, k2, k3, k4;
    clk_classify_edges(e, &k1, &k2, &k3, &k4);
    EXPECT_EQ(k2, 4);  // every side of a unit square is a U-turn
    EXPECT_EQ(clk_check_integrity(e), 0);
    clk_destroy_engine(e);
}

// A +2, 0 and -2 made by hand on a 2 x 1 rectangle: the census before and the sites after.
TEST(BfacfMoves, ElementaryMovesKeepTheEngineConsistent) {
    Chain rect = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}};
    ClkEngine* e = build_engine({rect});
    ClkComponent* c = e->first_component;
    int m2, m0, p2;
    clk_move_census(e, &m2, &m0, &p2);
    EXPECT_EQ(m2, 2);  // the two short sides are U-turns
    EXPECT_EQ(m0, 0);
    int k1, k2, k3, k4;
    clk_classify_edges(e, &k1, &k2, &k3, &k4);
    EXPECT_EQ(k2, 2);
    EXPECT_EQ(k3, 4);
    // Push the bottom edge (1,0,0)->(2,0,0) down: -y is perpendicular and free.
    ClkEdge* bottom = c->first->next;
    ASSERT_EQ(bfacf_move_plus_two(e, c, bottom, clk_directions.step[CLK_SOUTH], CLK_SOUTH), 1);
    EXPECT_EQ(c->edge_count, 8);
    EXPECT_TRUE(same(bottom->start, lat(e, 1, -1, 0)));
    EXPECT_EQ(e->accepted[2], 1);
    EXPECT_EQ(clk_check_integrity(e), 0);
    // Pushing it down again onto an occupied site is refused (the pushed edge's new sites are free,
    // but the same edge pushed up lands on the rectangle).
    EXPECT_EQ(bfacf_move_plus_two(e, c, bottom, clk_directions.step[CLK_NORTH], CLK_NORTH), 0);
    // The new corner (0,0,0)->(1,0,0) then (1,0,0)->(1,-1,0) flips to (0,-1,0).
    ClkEdge* corner = c->first;
    ASSERT_EQ(bfacf_move_zero(e, corner), 1);
    EXPECT_TRUE(same(corner->next->start, lat(e, 0, -1, 0)));
    EXPECT_EQ(e->occupancy[clk_site_index(lat(e, 1, 0, 0))], 0);
    EXPECT_EQ(clk_check_integrity(e), 0);
    // Flip back, then remove the U-turn around the pushed edge.
    ASSERT_EQ(bfacf_move_zero(e, corner), 1);
    ASSERT_EQ(bfacf_move_minus_two(e, c, bottom), 1);
    EXPECT_EQ(c->edge_count, 6);
    EXPECT_EQ(e->accepted[0] + e->accepted[1], 3);
    EXPECT_EQ(occupied_sites(e), 6);
    EXPECT_EQ(clk_check_integrity(e), 0);
    clk_destroy_engine(e);
}

TEST(BfacfMoves, WallHitsWithAndWithoutRecentring) {
    // With knot x = nx/2 - 2 the square's right side lies on lattice x = nx - 2.
    const int h = clk_lattice.nx / 2 - 2;
    ClkEngine* e = build_engine({{{h - 1, 0, 0}, {h, 0, 0}, {h, 1, 0}, {h - 1, 1, 0}}});
    ClkComponent* c = e->first_component;
    // The edge going up the right side (1,0)->(1,1), pushed East, leaves x = nx - 2.
    ClkEdge* right = c->first->next;
    ASSERT_EQ(right->direction, CLK_NORTH);
    e->auto_centre = 0;
    EXPECT_EQ(bfacf_move_plus_two(e, c, right, clk_directions.step[CLK_EAST], CLK_EAST), 0);
    EXPECT_EQ(e->wall_hits[CLK_EAST], 1);
    e->auto_centre = 1;
    EXPECT_EQ(bfacf_move_plus_two(e, c, right, clk_directions.step[CLK_EAST], CLK_EAST), 1);
    EXPECT_EQ(e->wall_hits[CLK_EAST], 2);
    EXPECT_EQ(e->offset.x, clk_lattice.nx / 2 - h);  // recentred on the box midpoint h - 0.5 -> h
    EXPECT_EQ(clk_check_integrity(e), 0);
    // The wall layer on each side: beyond n - 2 on the positive sides, below 2 on the negative.
    struct Row { int dir; IVec3 site; int hit; };
    const int n = clk_lattice.nx;
    const Row rows[] = {{CLK_EAST, {n - 2, 5, 5}, 0}, {CLK_EAST, {n - 1, 5, 5}, 1}, {CLK_WEST, {2, 5, 5}, 0},
                        {CLK_WEST, {1, 5, 5}, 1},     {CLK_NORTH, {5, n - 1, 5}, 1}, {CLK_SOUTH, {5, 1, 5}, 1},
                        {CLK_UP, {5, 5, n - 2}, 0},   {CLK_DOWN, {5, 5, 1}, 1},      {CLK_DOWN, {5, 5, n - 1}, 0}};
    for (const Row& r : rows) EXPECT_EQ(clk_hits_wall(e, r.dir, r.site), r.hit) << r.dir << " " << r.site.x;
    clk_destroy_engine(e);
}

// A knot as wide as the lattice allows recentres onto the same place; the move must then be refused
// instead of writing outside the lattice.
TEST(BfacfMoves, FullWidthKnotIsRefusedAtTheWall) {
    ClkLattice saved = clk_lattice;
    clk_set_lattice_dimensions(12, 12, 12);
    Chain wide;
    for (int x = -5; x <= 5; x++) wide.push_back({x, 0, 0});
    for (int x = 5; x >= -5; x--) wide.push_back({x, 1, 0});
    ClkEngine* e = build_engine({wide});
    ASSERT_EQ(clk_check_integrity(e), 0);
    ClkEdge* right = e->first_component->first;
    while (!(right->direction == CLK_NORTH)) right = right->next;
    EXPECT_EQ(right->start.x, 11);
    EXPECT_EQ(bfacf_move_plus_two(e, e->first_component, right, clk_directions.step[CLK_EAST], CLK_EAST), 0);
    sRand(5);
    bfacf_steps(e, 20000);
    EXPECT_EQ(clk_check_integrity(e), 0);
    clk_destroy_engine(e);
    clk_lattice = saved;
}

TEST(BfacfMoves, StraightRunAttemptsPlusTwoOnlyWithPositiveZ) {
    Chain rect = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}};
    double saved = clk_z;
    clk_z = 0.0;
    ClkEngine* e = build_engine({rect});
    // With z = 0, p(+2) = 0: the chain flips corners and shrinks but never grows.
    sRand(11);
    for (int i = 0; i < 20000; i++) {
        bfacf_step(e);
        ASSERT_LE(e->edge_count, 8);
    }
    EXPECT_EQ(e->accepted[2], 0);
    clk_destroy_engine(e);
    clk_z = saved;
}

static double rising_energy(const IVec3& site, const ClkEngine*, const ClkEdge*, const ClkEdge*) { return 50.0; }
static double mild_energy(const IVec3& site, const ClkEngine*, const ClkEdge*, const ClkEdge*) { return 0.4; }

// Batches of every size against the same number of single steps: the batch passes the square's
// refused steps as draws only, stopping at the batch's end, at the clock's reading every 1024
// moves and at the first step that does something, and it must leave the same generator state,
// the same counts and the same chain. The energy filter adds draws that the skip must not take.
TEST(BfacfMoves, StepBatchDrawsLikeSingleSteps) {
    struct Case {
        const char* name;
        double z;
        ClkVertexEnergy energy;  // null: the filter off
        int batch, batches;
    };
    const Case cases[] = {
        {"one step a batch", 0.20815, nullptr, 1, 3000},
        {"odd batches", 0.20815, nullptr, 7, 700},
        {"past the clock's reading", 0.05, nullptr, 1025, 8},
        {"one long batch at small z", 0.03, nullptr, 20000, 1},
        {"large z", 0.6, nullptr, 333, 15},
        {"energy filter", 0.3, mild_energy, 97, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double saved = clk_z;
        clk_z = c.z;
        ClkEngine* a = build_engine({unit_square()});
        ClkEngine* b = build_engine({unit_square()});
        clk_z = saved;
        a->energy_filter = b->energy_filter = c.energy ? 1 : 0;
        set_clk_vertex_energy(c.energy);
        sRand(77);
        for (int i = 0; i < c.batch * c.batches; i++) bfacf_step(a);
        const int after_single = current_seed();
        sRand(77);
        long long made = 0;
        for (int k = 0; k < c.batches; k++) made += bfacf_steps(b, c.batch);
        EXPECT_EQ(current_seed(), after_single);
        EXPECT_EQ(a->edge_count, b->edge_count);
        EXPECT_EQ(made, a->accepted[0] + a->accepted[1] + a->accepted[2]);
        EXPECT_GT(a->accepted[2], 0);
        for (int k = 0; k < 3; k++) EXPECT_EQ(a->accepted[k], b->accepted[k]);
        const Chain pa = lattice_test::component_points(a->first_component), pb = lattice_test::component_points(b->first_component);
        ASSERT_EQ(pa.size(), pb.size());
        for (size_t i = 0; i < pa.size(); i++) EXPECT_TRUE(same(pa[i], pb[i])) << i;
        EXPECT_EQ(clk_check_integrity(b), 0);
        set_clk_vertex_energy(nullptr);
        clk_destroy_engine(a);
        clk_destroy_engine(b);
    }
}

// A rectangle frozen whole but for one short side: its -2 move releases two frozen edges, the
// pool swaps the movable one into a frozen place, and no edge is left to draw (the count falls
// below the frozen count). The steps after it, single or in the same batch, must draw nothing and
// move nothing, where a pick over a span of -1 would read far outside the pool.
TEST(BfacfMoves, StepsDrawNothingOnceNoEdgeIsMovable) {
    const Chain rect = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}};
    int seed_after[2] = {0, 0};
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "one batch" : "single steps");
        ClkEngine* e = build_engine({rect});
        ASSERT_EQ(clk_freeze_thaw_component(e, 0, 1), 1);
        ClkEdge* side = e->first_component->first;
        while (side->direction != CLK_NORTH) side = side->next;  // the U-turn at x = 2
        clk_swap_pool(e, side->pool_index, e->frozen_count - 1);
        e->frozen_count--;
        sRand(1);
        long long made = 0;
        if (batch) made = bfacf_steps(e, 5000);
        for (int i = 0; !batch && i < 5000; i++) made += bfacf_step(e);
        EXPECT_EQ(made, 1);
        EXPECT_EQ(e->accepted[0], 1);
        EXPECT_LT(e->edge_count, e->frozen_count);
        seed_after[batch] = current_seed();
        clk_destroy_engine(e);
    }
    EXPECT_EQ(seed_after[0], seed_after[1]);
    // The only draws: the edge and u of the one step that made the move.
    sRand(1);
    rand_uniform();
    rand_uniform();
    EXPECT_EQ(seed_after[0], current_seed());
}

TEST(BfacfMoves, EnergyFilterRefusesCostlyGrowth) {
    ClkEngine* e = build_engine({unit_square()});
    e->energy_filter = 1;
    set_clk_vertex_energy(rising_energy);
    sRand(3);
    bfacf_steps(e, 20000);
    // Every vertex costs 50: a +2 adds two vertices (exp(-100)), so the square stays.
    EXPECT_EQ(e->edge_count, 4);
    set_clk_vertex_energy(nullptr);
    bfacf_steps(e, 20000);
    EXPECT_GT(e->accepted[2], 0);
    EXPECT_EQ(clk_check_integrity(e), 0);
    clk_destroy_engine(e);
}

// A long run passes 2^31 accepted moves within a minute: the counters go on past it.
TEST(BfacfMoves, CountersGoOnPastTwoToTheThirtyOne) {
    ClkEngine* e = build_engine({unit_square()});
    const int64_t start = INT32_MAX;
    for (int k = 0; k < 3; k++) e->accepted[k] = start;
    for (int k = 0; k < 6; k++) e->wall_hits[k] = start;
    sRand(5);
    bfacf_steps(e, 20000);
    int64_t moved = 0;
    for (int k = 0; k < 3; k++) {
        EXPECT_GE(e->accepted[k], start);
        moved += e->accepted[k] - start;
    }
    EXPECT_GT(moved, 0);
    EXPECT_GT(e->accepted[2], start);
    EXPECT_EQ(clk_check_integrity(e), 0);
    clk_destroy_engine(e);
}
