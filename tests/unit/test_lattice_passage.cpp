// Strand passage and recombination on hand-built lattice knots: T-clasp and parallel-site passes
// (edge counts, unit links, integrity, unlinking a Hopf link), refusals, recombination site counts,
// splits and joins, inverted reversal and the consistency exits.
#include <gtest/gtest.h>

#include <vector>

#include "lattice/clk_engine.h"
#include "lattice/clk_recombination.h"
#include "lattice/clk_strand_passage.h"
#include "lattice_support.h"

using lattice_test::build_engine;
using lattice_test::Chain;

namespace {

// A closed walk from a start point and a string of direction letters (N E W S U D).
Chain walk(IVec3 p, const char* letters) {
    // Works on its own copy of the start point. The caller must choose letters that lead back to
    // the start; that is not checked here.
    Chain out;
    for (const char* c = letters; *c; c++) {
        // The point is stored before the move, so there is one vertex per letter and the final
        // position is left out. "ENWS" from the origin gives (0, 0), (1, 0), (1, 1), (0, 1).
        out.push_back(p);
        switch (*c) {
        case 'N': p.y++; break;
        case 'S': p.y--; break;
        case 'E': p.x++; break;
        case 'W': p.x--; break;
        case 'U': p.z++; break;
        case 'D': p.z--; break;
        }
    }
    return out;
}

// Checks that the redundant parts of an edge agree after surgery: the distance between
// neighbouring starts, the back link, and the direction against the increment. Following next for
// edge_count steps also covers the link from the last edge back to the first.
void expect_unit_links(const ClkEngine* e) {
    for (ClkComponent* c = e->first_component; c; c = c->next) {
        const ClkEdge* x = c->first;
        for (int i = 0; i < c->edge_count; i++, x = x->next) {
            IVec3 d{x->next->start.x - x->start.x, x->next->start.y - x->start.y, x->next->start.z - x->start.z};
            EXPECT_TRUE(clk_is_unit_step(d));
            EXPECT_EQ(x->next->prev, x);
            EXPECT_EQ(clk_direction_index(x->increment), x->direction);
        }
    }
    EXPECT_EQ(clk_check_integrity(e), 0);
}

// The Hopf link as a T-clasp: ring 1 in the plane z = 0 with a hairpin at y = 0, ring 2 in the
// plane x = 0 hooked through it.
std::vector<Chain> hopf_clasp() {
    // Ring 1 has 14 edges and bounds x = -1 .. 1, y = 0 .. 5. Ring 2 has 10 and meets z = 0 at (0,
    // 1, 0), inside that rectangle, and at (0, -2, 0), outside it.
    Chain ring1 = walk(IVec3{-1, 1, 0}, "SEENNNNNWWSSSS");
    Chain ring2 = walk(IVec3{0, 1, 0}, "USSSDDNNNU");
    return {ring1, ring2};
}

// Signed crossings of ring 2's vertices on z = 0 inside ring 1's planar rectangle (x, y bounds).
int piercings(const ClkEngine* e) {
    // Relies on ring 1 being the first component and flat in z, since the height is taken from its
    // first vertex alone.
    const ClkComponent* r1 = e->first_component;
    const ClkComponent* r2 = r1->next;
    IVec3 lo = r1->first->start, hi = lo;
    const ClkEdge* x = r1->first;
    for (int i = 0; i < r1->edge_count; i++, x = x->next) {
        lo = IVec3{std::min(lo.x, x->start.x), std::min(lo.y, x->start.y), lo.z};
        hi = IVec3{std::max(hi.x, x->start.x), std::max(hi.y, x->start.y), hi.z};
    }
    // Vertices on the rectangle's border do not count, because the comparisons are strict. For the
    // clasp this gives 1, from (0, 1, 0).
    int n = 0;
    x = r2->first;
    for (int i = 0; i < r2->edge_count; i++, x = x->next)
        if (x->start.z == lo.z && x->start.x > lo.x && x->start.x < hi.x && x->start.y > lo.y && x->start.y < hi.y) n++;
    return n;
}

// Two eastward strands two sites apart at y = 2 and y = 4 (z = 0), joined round below and above.
Chain parallel_strands() { return walk(IVec3{-3, 2, 0}, "EEEEEEEDDWWWWWWWWNNUUEEEEEEEEUUWWWWWWWWSSDDE"); }

}  // namespace

TEST(LatticeStrandPassage, TClaspPassRemovesFourEdgesAndUnlinksTheHopfLink) {
    ClkEngine* e = build_engine(hopf_clasp());
    ASSERT_EQ(e->edge_count, 24);
    // Without a callback the function only counts the sites.
    EXPECT_EQ(clk_count_tclasps(e, nullptr), 1);
    EXPECT_EQ(piercings(e), 1);
    // The remaining checks describe the knot after the pass, so the test stops if none was made.
    ASSERT_EQ(clk_tclasp_pass(e), 1);
    EXPECT_EQ(e->edge_count, 20);
    // The total and the two component counts are stored separately, and the pass has to lower both
    // by 4.
    EXPECT_EQ(e->first_component->edge_count + e->last_component->edge_count, 20);
    expect_unit_links(e);
    EXPECT_EQ(piercings(e), 0);
    EXPECT_EQ(clk_count_tclasps(e, nullptr), 0);
    clk_destroy_engine(e);
}

TEST(LatticeStrandPassage, PassesRefuseShortKnotsFrozenEdgesAndAFullPool) {
    // Fewer than 24 edges: ring 1 four shorter.
    ClkEngine* small = build_engine({walk(IVec3{-1, 1, 0}, "SEENNNWWSS"), walk(IVec3{0, 1, 0}, "USSSDDNNNU")});
    // Ring 1 has 10 edges here, 20 in all. The clasp is still counted, so the length limit belongs
    // to the pass and not to the count.
    EXPECT_EQ(clk_count_tclasps(small, nullptr), 1);
    EXPECT_EQ(clk_tclasp_pass(small), 0);
    clk_destroy_engine(small);

    ClkEngine* frozen = build_engine(hopf_clasp());
    ASSERT_EQ(clk_freeze_thaw_component(frozen, 1, 1), 1);
    // The clasp is the one that passes in the test above, so the freeze is what makes the
    // difference. The refusal must leave all 24 edges in place.
    EXPECT_EQ(clk_tclasp_pass(frozen), 0);
    EXPECT_EQ(frozen->edge_count, 24);
    clk_destroy_engine(frozen);

    ClkEngine* full = build_engine({parallel_strands()});
    ASSERT_GT(clk_count_parsites(full, nullptr), 0);
    // A parallel-site pass takes the knot from 44 to 54 edges. Room for nine more is one too few,
    // so the pass has to refuse before it changes the knot.
    full->pool_size = full->edge_count + 9;
    EXPECT_EQ(clk_parsite_pass(full), 0);
    EXPECT_EQ(full->edge_count, 44);
    clk_destroy_engine(full);
}

TEST(LatticeStrandPassage, ParallelSitePassAddsTenEdges) {
    ClkEngine* e = build_engine({parallel_strands()});
    ASSERT_EQ(e->edge_count, 44);
    EXPECT_EQ(clk_count_parsites(e, nullptr), 5);
    // The pass prints a dump to standard output, which is captured so its beginning and its "YYYY"
    // line can be checked.
    testing::internal::CaptureStdout();
    ASSERT_EQ(clk_parsite_pass(e), 1);
    std::string dump = testing::internal::GetCapturedStdout();
    // A reverse search limited to position 0 finds the text only at the very start, so this is a
    // prefix test.
    EXPECT_EQ(dump.rfind("ep, ID ", 0), 0u);
    EXPECT_NE(dump.find("YYYY\n"), std::string::npos);
    EXPECT_EQ(e->edge_count, 54);
    EXPECT_EQ(e->first_component->edge_count, 54);
    expect_unit_links(e);
    clk_destroy_engine(e);
}

TEST(LatticeStrandPassage, VerticalEdgesHaveNoParallelSite) {
    // The same two strands turned to run upwards.
    Chain ch = parallel_strands();
    // Swapping x and z turns east into up and keeps neighbouring vertices one step apart, so the
    // chain still loads. Edges that ran up or down now run east or west and are passed over below.
    for (IVec3& p : ch) p = IVec3{p.z, p.y, p.x};
    ClkEngine* e = build_engine({ch});
    for (int i = 0; i < e->edge_count; i++) {
        // The edges in use fill the front of the pool, so edge_count bounds the loop rather than
        // pool_size.
        ClkEdge* x = e->pool[i];
        if (x->direction == CLK_UP || x->direction == CLK_DOWN) {
            EXPECT_EQ(clk_parsite_partner(e, x), nullptr);
        }
    }
    clk_destroy_engine(e);
}

TEST(LatticeRecombination, SiteCountsOfSmallRectangles) {
    struct Row { const char* name; const char* walk; int direct; };
    // An n x 1 rectangle has n facing pairs of long-side edges, but a cut at either end would
    // split off a piece of two edges. That leaves n - 2: one for 3 x 1, two for 4 x 1.
    const Row rows[] = {{"unit square", "ENWS", 0}, {"2 x 1", "EENWWS", 0}, {"3 x 1", "EEENWWWS", 1}, {"4 x 1", "EEEENWWWWS", 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ClkEngine* e = build_engine({walk(IVec3{0, 0, 0}, r.walk)});
        EXPECT_EQ(recombo_enumerate_sites(e, nullptr), r.direct);
        clk_destroy_engine(e);
    }
}

TEST(LatticeRecombination, SplitThenJoinRenumbers) {
    ClkEngine* e = build_engine({walk(IVec3{0, 0, 0}, "EEENWWWS")});
    // The 3 x 1 rectangle has a single site, so the outcome is fixed even though the call picks
    // the pair itself: the middle edges go and two unit squares of 4 edges remain.
    ASSERT_EQ(recombo_select_pair(e), 1);
    ASSERT_EQ(e->component_count, 2);
    // Indices have to follow the order of the list after a split.
    EXPECT_EQ(e->first_component->index, 0);
    EXPECT_EQ(e->last_component->index, 1);
    EXPECT_EQ(e->first_component->edge_count, 4);
    EXPECT_EQ(e->last_component->edge_count, 4);
    expect_unit_links(e);
    for (ClkComponent* c = e->first_component; c; c = c->next) {
        const ClkEdge* x = c->first;
        // Edges that moved to the new component must point to it, not to the one they came from.
        for (int i = 0; i < c->edge_count; i++, x = x->next) EXPECT_EQ(x->component, c);
    }
    // The two squares side by side form one joining site.
    ASSERT_EQ(recombo_select_pair(e), 1);
    // The join undoes the split: 4 + 4 edges are again one ring of 8, and its index is 0.
    EXPECT_EQ(e->component_count, 1);
    EXPECT_EQ(e->first_component->edge_count, 8);
    EXPECT_EQ(e->first_component->index, 0);
    expect_unit_links(e);
    clk_destroy_engine(e);
}

TEST(LatticeRecombination, LimitingHidesSplitsOnceThereAreTwoComponents) {
    // The extra square lies far from the rectangle, so the two offer no joining site and the one
    // site counted is the rectangle's split.
    ClkEngine* e = build_engine({walk(IVec3{0, 0, 0}, "EEENWWWS"), walk(IVec3{10, 10, 10}, "ENWS")});
    EXPECT_EQ(recombo_enumerate_sites(e, nullptr), 1);
    recombo_limiting = 1;
    EXPECT_EQ(recombo_enumerate_sites(e, nullptr), 0);
    // The switch is global, so it is set back before other tests enumerate sites.
    recombo_limiting = 0;
    clk_destroy_engine(e);
}

TEST(LatticeRecombination, EnumerationGivesBackFrozenFlags) {
    ClkEngine* e = build_engine({walk(IVec3{0, 0, 0}, "EEENWWWS")});
    e->first_component->first->flag = 1;
    recombo_enumerate_sites(e, nullptr);
    // A flag set before the enumeration must survive it.
    EXPECT_EQ(e->first_component->first->flag, 1);
    // The site table must be all zero after the enumeration. ASSERT ends the test at the first bad
    // site instead of reporting one failure for each.
    for (int i = 0; i < clk_lattice.nxyz; i++) ASSERT_EQ(e->site_index[i], 0);
    clk_destroy_engine(e);
}

namespace {
// The callback receives only the pair and a vector, so it leaves its result in these two
// variables.
ClkEdge* site_e1 = nullptr;
ClkEdge* site_e2 = nullptr;
void keep_first(ClkEdge* a, ClkEdge* b, const IVec3&) {
    // Later sites are ignored once a pair is held, so the variables must be cleared before an
    // enumeration.
    if (!site_e1) {
        site_e1 = a;
        site_e2 = b;
    }
}
}  // namespace

TEST(LatticeRecombination, InvertedSiteReversesTheStretch) {
    ClkEngine* e = build_engine({walk(IVec3{0, 0, 0}, "EEUNWWWDEENDWWWSSUEE")});
    // With the direct switch off the enumeration offers inverted sites. The global is restored
    // right after the call.
    recombo_direct = 0;
    site_e1 = site_e2 = nullptr;
    EXPECT_GE(recombo_enumerate_sites(e, keep_first), 1);
    recombo_direct = 1;
    ASSERT_NE(site_e1, nullptr);
    // The ring's starts from e1: e1, A ... Z, e2, B ...; afterwards e1, e2, Z ... A, B ...
    std::vector<ClkEdge*> before;
    ClkEdge* x = site_e1;
    for (int i = 0; i < e->edge_count; i++, x = x->next) before.push_back(x);
    size_t k2 = 0;
    while (before[k2] != site_e2) k2++;
    // If the ring is e1, A, B, C, e2, D, then k2 = 4 and the expected order is e1, e2, C, B, A, D.
    std::vector<ClkEdge*> expected{site_e1, site_e2};
    // Starts just before e2 and stops at index 1, leaving out e1 itself. When e2 directly follows
    // e1 the loop adds nothing.
    for (size_t k = k2 - 1; k >= 1; k--) expected.push_back(before[k]);
    for (size_t k = k2 + 1; k < before.size(); k++) expected.push_back(before[k]);
    ASSERT_EQ(perform_recombination_inverted(e, site_e1, site_e2), 1);
    EXPECT_EQ(e->edge_count, 20);
    x = site_e1;
    // Compares addresses, so the recombination must relink the existing edges and not replace
    // them.
    for (size_t i = 0; i < expected.size(); i++, x = x->next) EXPECT_EQ(x, expected[i]) << i;
    expect_unit_links(e);
    clk_destroy_engine(e);
}

TEST(LatticeConsistencyExitsDeathTest, UnreachableFailuresEndTheProgram) {
    ClkEngine* e = build_engine({walk(IVec3{0, 0, 0}, "EEENWWWS")});
    ClkEdge* a = e->first_component->first;
    // Three edges on from a is the north side at x = 3. It starts two sites from the end of a, so
    // linking them cannot give a unit step.
    ClkEdge* far = a->next->next->next;
    // EXPECT_EXIT runs its statement in a child process, so e is still intact for the next check
    // and for the clean-up. A failed link exits with 1, the recombination checks with 102.
    EXPECT_EXIT(clk_link_edges(e, a, far), ::testing::ExitedWithCode(1), "fails increment check!");
    EXPECT_EXIT(recombo_record_pair(a, a), ::testing::ExitedWithCode(102), "recombo_record_pair\\(\\)");
    // Perpendicular edges are no site.
    EXPECT_EXIT(perform_recombination(e, a, far), ::testing::ExitedWithCode(102), "not anti-parallel");
    clk_destroy_engine(e);
}
