// The current knot onto the lattice: the loader's refusals and what it builds, the axis-path
// embedding of knots, open chains and links, and the tightness test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lattice/clk_engine.h"
#include "lattice/lattice_loading.h"
#include "lattice/lattice_services.h"
#include "lattice/lattice_sites.h"
#include "knot_fixture.h"
#include "output_capture.h"

using relax_test::build_test_knot;
using relax_test::TestComponent;

// Wraps one bead list as a component, closed unless told otherwise, so a whole knot can be written
// as a braced list of calls.
static TestComponent beads(const std::vector<Vec3>& p, bool closed = true) { return relax_test::chain(p, closed); }

// Copies the beads of the global knot, so the result stays valid when a later load or rebuild
// changes or reallocates the knot's own array.
static std::vector<Vec3> knot_beads() {
    return std::vector<Vec3>(knot.bead_positions, knot.bead_positions + knot.bead_count);
}

// Each row: a knot, and the message the loader refuses it with ("" when it loads).
TEST(LatticeLoader, RefusalsAndLoads) {
    const int n = clk_lattice.requested[0];
    // With the 256 sites that the expected message implies, each row runs from x = 0 to 254. The
    // two rows form a closed ring of 510 beads whose extent is exactly n - 2, the largest the
    // loader takes.
    std::vector<Vec3> wide, too_wide;
    for (int k = 0; k <= n - 2; k++) wide.push_back(Vec3{double(k), 0, 0});
    for (int k = n - 2; k >= 0; k--) wide.push_back(Vec3{double(k), 1, 0});
    too_wide = wide;
    // Moves that bead to x = 254.5. The message prints the extent as a whole number, which is why
    // it reads "too big (254)" beside a maximum of 254. The step into this bead is now 1.5 long,
    // yet the size is what gets reported.
    too_wide[n - 2].x += 0.5;  // the far end of the bottom row
    std::vector<Vec3> many;
    // Fills layers of 100 x 100 with distinct sites. The walk jumps at each row's end, from (99,
    // 0, 0) to (0, 1, 0), so the expected message also fixes that the edge limit is reported ahead
    // of a bad increment.
    for (int k = 0; k < 108002; k++) many.push_back(Vec3{double(k % 100), double(k / 100 % 100), double(k / 10000)});
    struct Case { const char* what; std::vector<TestComponent> knot; std::string message; };
    // Messages are compared in full. Bead numbers in them run on across components: in "components
    // sharing a site" bead #4 is the first bead of the second square, which meets bead #2 of the
    // first at (1, 1, 0).
    const std::vector<Case> cases = {
        {"unit square", {beads({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})}, ""},
        {"off-lattice square, shifted by bead 0", {beads({{0.3, 0.2, 0}, {1.3, 0.2, 0}, {1.3, 1.2, 0}, {0.3, 1.2, 0}})}, ""},
        {"too few beads", {beads({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})}, " *** can't do it for one reason or another\n"},
        {"bad increment", {beads({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}})},
         " *** bad increment of (2, 0, 0) seen at bead #1\n\n"},
        {"extent N - 2 loads", {beads(wide)}, "centering knot before loading it into BFACF engine\n"},
        {"extent N - 2 + 0.5", {beads(too_wide)}, " *** too big (254) in the x-direction, maximum is 254!\n"},
        {"site visited twice", {beads({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, -1, 0}, {1, -1, 0}, {1, 0, 0}})},
         " *** bead #4 visits the lattice site (0, 0, 0) of bead #0 again\n"},
        {"components sharing a site",
         {beads({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), beads({{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}})},
         " *** bead #4 visits the lattice site (1, 1, 0) of bead #2 again\n"},
        {"two-bead component", {beads({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), beads({{5, 5, 5}, {5, 6, 5}})},
         " *** component 1 has 2 beads; a lattice chain needs at least 3\n"},
        {"more edges than the pool", {beads(many)}, " *** too many edges (108002) for the lattice engine, at most 108000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build_test_knot(c.knot);
        std::vector<Vec3> before = knot_beads();
        // Capture starts after the knot is built, so the text compared below comes from the load
        // alone.
        CaptureOutput out;
        ClkEngine* e = clk_load_current_knot();
        EXPECT_EQ(out.take(), c.message);
        // Not every message is a refusal: the centering notice comes with a successful load. The "
        // *** " prefix tells them apart, and e must be null exactly when it is present.
        bool refused = c.message.size() > 4 && c.message.compare(0, 5, " *** ") == 0;
        EXPECT_EQ(e == nullptr, refused);
        if (e) {
            EXPECT_EQ(clk_check_integrity(e), 0);
            // These components are closed, so each bead starts one edge and the counts agree.
            EXPECT_EQ(e->edge_count, knot.bead_count);
            // The pool has the same size whether the knot has 4 beads or 510.
            EXPECT_EQ(e->pool_size, kClkLoaderPoolSize);
        } else if (c.message.find("centering") == std::string::npos) {
            EXPECT_EQ(knot_beads().size(), before.size());
        }
        // Refused rows get here too, with e null.
        clk_destroy_engine(e);
    }
}

// Bead 0 at (3.4, 0.6, 0) rounds to (3, 1, 0), and the whole chain moves with it by (-0.4, 0.4,
// 0). The knot's origin lands on site 128 of each axis, so the first edge starts at (131, 129,
// 128).
TEST(LatticeLoader, MapsBeadZeroOntoTheLatticeCentreAndKeepsOpenChainsOpen) {
    build_test_knot({beads({{3.4, 0.6, 0}, {4.4, 0.6, 0}, {4.4, 1.6, 0}, {4.4, 2.6, 0}, {4.4, 2.6, 1}}, false)});
    ClkEngine* e = clk_load_current_knot();
    ASSERT_NE(e, nullptr);
    ClkComponent* c = e->first_component;
    EXPECT_EQ(c->flags & kClkOpenChain, kClkOpenChain);
    // Five beads joined without a closing edge give four edges.
    EXPECT_EQ(c->edge_count, 4);
    // Bead 0 maps to round(3.4 - 0.4 ...) = (3, 1, 0) after the shift of bead 0 onto (3, 1, 0).
    EXPECT_EQ(c->first->start.x, 128 + 3);
    EXPECT_EQ(c->first->start.y, 128 + 1);
    EXPECT_EQ(c->first->start.z, 128);
    EXPECT_EQ(e->frozen_count, 2);
    clk_destroy_engine(e);
}

// The consistency check counts an open chain's end as a site of the chain: its end left unmarked
// fails the check, and the chain's sites are marked again.
TEST(LatticeLoader, TheCheckTakesAnOpenChainsEndAsItsSite) {
    build_test_knot({beads({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 2, 1}}, false)});
    ClkEngine* e = clk_load_current_knot();
    ASSERT_NE(e, nullptr);
    CaptureOutput quiet;
    EXPECT_EQ(clk_check_lattice(e), 1);
    // Marks the chain's sites afresh, so that the one cleared below is the single mark missing
    // when the check runs again.
    clk_mark_knot_sites(e);
    const ClkComponent* c = e->first_component;
    // An edge stores its start and its increment, so the last bead of an open chain is no edge's
    // start and has to be computed. Here the last edge goes from bead (1, 2, 0) to bead (1, 2, 1).
    const IVec3 end{c->last->start.x + c->last->increment.x, c->last->start.y + c->last->increment.y,
                    c->last->start.z + c->last->increment.z};
    e->occupancy[clk_site_index(end)] = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(clk_check_lattice(e), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("is not OCCUPIED!"), std::string::npos) << out;
    EXPECT_EQ(out.find("checks out"), std::string::npos) << out;
    // The failed check has put the cleared mark back.
    EXPECT_EQ(e->occupancy[clk_site_index(end)], 1);
    clk_destroy_engine(e);
}

// ---- Embedding ----

struct EmbedCase {
    const char* what;
    std::vector<TestComponent> knot;
    // The sites in walking order. A closed path does not repeat its first site at the end.
    std::vector<std::vector<Vec3>> expected;  // per component
    std::vector<int> closed;
};

TEST(LatticeEmbedding, AxisPathsOfKnotsChainsAndLinks) {
    // In the triangle, the side from (2, 0, 0) to (0, 2, 0) walks back along x before it climbs y,
    // so sites are visited twice and kept. In the second row the last bead rounds to (0, 0, 0),
    // the site of bead 0, so the path ends at (0, 0, 1), one step before it.
    const std::vector<EmbedCase> cases = {
        {"closed triangle (collisions kept)", {beads({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}})},
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 1, 0}}}, {1}},
        {"rounded first, then x, y, z", {beads({{0.4, -0.2, 0}, {1.6, 1.2, 1.0}, {0, 1, 1}, {0.2, 0, 0.4}})},
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}}}, {1}},
        {"open chain ends on its last bead", {beads({{0, 0, 0}, {2, 0, 0}, {2, 1, 1}}, false)},
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 1, 1}}}, {0}},
        {"link, component by component",
         {beads({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}), beads({{1, 1, -1}, {1, 1, 1}, {3, 1, 1}, {3, 1, -1}})},
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}},
          {{1, 1, -1}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {3, 1, 0}, {3, 1, -1}, {2, 1, -1}}},
         {1, 1}},
    };
    for (const EmbedCase& c : cases) {
        SCOPED_TRACE(c.what);
        build_test_knot(c.knot);
        CaptureOutput out;
        EXPECT_EQ(clk_embed_knot(), 1);
        // Fatal on a mismatch, because the loop below indexes the component table by the expected
        // count.
        ASSERT_EQ(knot.component_count, static_cast<int>(c.expected.size()));
        for (size_t k = 0; k < c.expected.size(); k++) {
            const ComponentRecord& r = knot.component_table[k];
            EXPECT_EQ(r.closed, c.closed[k]);
            ASSERT_EQ(r.last_bead - r.first_bead + 1, static_cast<int>(c.expected[k].size()));
            for (size_t i = 0; i < c.expected[k].size(); i++) {
                const Vec3& p = knot.bead_positions[r.first_bead + i];
                EXPECT_TRUE(p.x == c.expected[k][i].x && p.y == c.expected[k][i].y && p.z == c.expected[k][i].z)
                    << "component " << k << " bead " << i;
            }
        }
    }
}

TEST(LatticeEmbedding, DegenerateComponentsAreSkippedWithAMessage) {
    build_test_knot({beads({{0, 0, 0}})});
    CaptureOutput out;
    EXPECT_EQ(clk_embed_knot(), 0);
    EXPECT_EQ(knot.bead_count, 1);
    EXPECT_NE(out.take().find("too short to embed"), std::string::npos);
    // A single bead beside a good square is dropped and the embedding still succeeds. Alone, as
    // above, it makes the call return 0 and stays in the knot.
    build_test_knot({beads({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), beads({{7.2, 7, 7}})});
    EXPECT_EQ(clk_embed_knot(), 1);
    EXPECT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.bead_count, 4);
    EXPECT_EQ(clk_embed_link_components(), 1);
    build_test_knot({});
    EXPECT_EQ(clk_embed_knot(), 0);
}

TEST(LatticeEmbedding, EmbeddedKnotLoadsAndGrowsTheArraysFirst) {
    // A big square of 4 beads becomes 400 beads: more than the arrays hold at first.
    free_knot_arrays();
    build_test_knot({beads({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}})});
    // Guards the premise: if the arrays already held 400 beads, the embedding would not have to
    // grow them.
    ASSERT_LT(knot.bead_capacity, 400);
    CaptureOutput out;
    ASSERT_EQ(clk_embed_knot(), 1);
    // Each of the four sides gives 100 beads, its start included and its end left to the next
    // side.
    EXPECT_EQ(knot.bead_count, 400);
    ClkEngine* e = clk_load_current_knot();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->edge_count, 400);
    EXPECT_EQ(clk_check_integrity(e), 0);
    clk_destroy_engine(e);
}

TEST(LatticeEmbedding, AxisPathAndAppendStopAtFullArrays) {
    std::vector<IVec3> p = lattice_axis_path(IVec3{0, 0, 0}, IVec3{2, -1, 1});
    // The path includes both ends: 2 + 1 + 1 steps make 5 sites. Index 3 follows two x steps and
    // the y step, so it is (2, -1, 0).
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[3].y, -1);
    EXPECT_EQ(lattice_axis_path(IVec3{1, 1, 1}, IVec3{1, 1, 1}).size(), 1u);
    build_test_knot({beads({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})});
    // Leaves room for two beads while the next call needs five. It returns 0, and the two that fit
    // stay appended.
    knot.bead_count = knot.bead_capacity - 2;
    EXPECT_EQ(append_axis_steps_to_beads(IVec3{0, 0, 0}, IVec3{5, 0, 0}), 0);
    EXPECT_EQ(knot.bead_count, knot.bead_capacity);
    knot.bead_count = 0;
    // Equal ends mean no steps, which counts as success. Nothing is appended, since the start site
    // is taken to be in the array already.
    EXPECT_EQ(append_axis_steps_to_beads(IVec3{3, 3, 3}, IVec3{3, 3, 3}), 1);
    EXPECT_EQ(knot.bead_count, 0);
    // Resets the knot, whose bead count was set by hand above, before other tests use it.
    build_test_knot({});
}

// ---- Tightness ----

TEST(LatticeTightness, UnitSquareIsTightAndTwoByTwoIsNot) {
    struct Case { const char* what; std::vector<Vec3> knot; int tight; };
    // Tight does not mean shortest possible: the rectangle with 6 edges passes like the square
    // with 4, while the ring of 8 edges around an empty centre site does not.
    const Case cases[] = {
        {"unit square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1},
        {"2 x 2 square", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}}, 0},
        {"2 x 1 rectangle", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}}, 1},
    };
    clk_free_engine();  // an engine an earlier test in this process loaded
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build_test_knot({beads(c.knot)});
        // The tightness test takes no argument and works on the global engine, so the loaded
        // engine has to be stored there.
        clk_engine = clk_load_current_knot();
        ASSERT_NE(clk_engine, nullptr);
        EXPECT_EQ(clk_knot_is_tight(), c.tight);
        clk_free_engine();
    }
    CaptureOutput out;
    // With no engine loaded the result is 0, the same as for a knot that is not tight, so the
    // message is what tells the two apart.
    EXPECT_EQ(clk_knot_is_tight(), 0);
    EXPECT_EQ(out.take(), " *** nothing loaded to check, do a `bfacf load' first\n");
}
