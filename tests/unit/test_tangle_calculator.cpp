// The tangle calculator on its stack: bead layouts and link order of the elementary tangles and
// of every operation, the stack's reorderings and duplication (loops and faults included), the
// calculator's refusals, fractions and flags, and the copy into the knot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "construct/tangle_calculator_link.h"
#include "core/parameters.h"
#include "core/random.h"
#include "knot_test_support.h"
#include "model/knot_measures.h"
#include "model/knot_memory.h"
#include "model/tangle_holders.h"
#include "output_capture.h"
#include "tangles/tangle_calculator.h"
#include "tangles/tangle_command.h"
#include "tangles/placed_tangles.h"
#include "tangles/tangle_copy.h"
#include "tangles/tangle_operations.h"
#include "tangles/tangle_stack.h"

namespace {

// The tests feed operator characters to the tangle calculator and inspect what is left on
// tangle_stack or in the knot. Digits and letters push elementary tangles, the operators rewrite
// the top ones in place, and a copy or closure moves the result into knot and takes it off the
// stack. Helpers walk the bead links to find where strands end and how many loops there are, so
// the topology is checked apart from the coordinates. The stack, the parameters and the knot are
// globals, so the fixture resets them around each test.
const double s = 0.6, zlow = -0.6;

// The fixture fixes the parameters that bead coordinates and counts depend on, so tests can
// compare with exact numbers, and starts each test with an empty stack and a three-bead knot.
class TangleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!command_exists("about")) register_all_commands();
        clear_stack();
        // The defaults are loaded first, since the settings below would otherwise be overwritten
        // by them.
        set_default_parameters();
        // This spacing and the next height must equal s and zlow above, because the expected
        // coordinates are written in those constants.
        set_parameter("tgspace", 0, 0.6);
        set_parameter("tgzlow", 0, -0.6);
        set_parameter("tg1offset", 0, 2.0);
        set_parameter("tgzhigh", 0, 0.6);
        set_parameter("tgvas", 0, 2.0);
        // With a negative amount the copied beads keep their exact positions; the jitter test sets
        // a positive one.
        set_parameter("tgfuzz", 0, -0.001);
        // Without the refinement after a copy the bead counts stay predictable, for example 12 for
        // a closed single crossing.
        params.tgas = 0;
        params.verbose = 1;
        params.silent = 0;
        params.Debug = 0;
        tangle_sense = 1;
        tangle_padding = 0;
        tcalc_mode_active = 0;
        copy_tangle_parameters();
        // Three beads match no tangle's count, so a bead count of 3 later shows that the knot was
        // left untouched.
        build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true}});
        // The calculator alone: the templates other tests installed stay out of the strings here
        // (the templates are tried through stand-ins below).
        saved_templates = tangle_template_hooks();
        install_tangle_template_hooks(TangleTemplateHooks{});
    }
    // The hooks found at the start are kept here so TearDown can reinstall them for other tests.
    TangleTemplateHooks saved_templates;
    void TearDown() override {
        install_tangle_template_hooks(saved_templates);
        clear_stack();
        params.tgas = 1;
        tcalc_mode_active = 0;
        tangle_sense = 1;
        tangle_padding = 0;
    }
    static void clear_stack() {
        // pop_tangle returns nonzero while tangles are left after the pop, so the loop ends as the
        // stack becomes empty, and it may be called on an empty stack.
        while (pop_tangle()) {
        }
        // A fraction left open by a test must not swallow the next test's characters.
        if (tangle_fraction_open()) tangle_calc_apply(')');
        // Closing the fraction can push the tangle of the digits typed so far, so the stack is
        // emptied a second time.
        while (pop_tangle()) {
        }
    }
    // Applies the characters up to the first refusal; the number applied.
    static size_t apply(const std::string& ops) {
        // The count stops at the first character that returns 0. That is usually a refusal, but an
        // operation carried out through the auto-duplicate flag also returns 0.
        size_t k = 0;
        while (k < ops.size() && tangle_calc_apply(static_cast<unsigned char>(ops[k]))) k++;
        return k;
    }
};

// The end that the strand from end `from` reaches (-1: none within the tangle's beads).
int strand_end(const Tangle* t, int from) {
    const TangleBead* previous = nullptr;
    const TangleBead* b = t->ends[from];
    // The limit ends the walk when damaged links run in a circle that meets no end.
    for (int guard = 0; guard < 100000; guard++) {
        // other_neighbour gives the way onward, away from the bead just left; null means that the
        // strand breaks off.
        const TangleBead* step = other_neighbour(b, previous);
        if (!step) return -1;
        for (int k = 0; k < 4; k++)
            if (step == t->ends[k] && k != from) return k;
        previous = b;
        b = step;
    }
    return -1;
}

// The beads come in list order, which for a fresh tangle is creation order: the ends NW, NE, SE,
// SW, then the inner beads. Many checks index into it.
std::vector<Vec3> positions(const Tangle* t) {
    std::vector<Vec3> out;
    for (const TangleBead* b = t->first_bead; b; b = b->next) out.push_back(b->position);
    return out;
}

// The pointers identify beads across an operation, where positions alone would not show whether a
// bead was kept or replaced.
std::vector<const TangleBead*> beads(const Tangle* t) {
    std::vector<const TangleBead*> out;
    for (const TangleBead* b = t->first_bead; b; b = b->next) out.push_back(b);
    return out;
}

// Closed loops: beads with two neighbours whose walk comes back without meeting an end.
int loop_count(const Tangle* t) {
    std::vector<const TangleBead*> seen;
    auto was_seen = [&seen](const TangleBead* b) {
        for (const TangleBead* x : seen)
            if (x == b) return true;
        return false;
    };
    int loops = 0;
    for (const TangleBead* b = t->first_bead; b; b = b->next) {
        // An end has a single neighbour and cannot lie on a loop; beads already walked are skipped
        // so that a loop counts once.
        if (was_seen(b) || !b->a || !b->b) continue;
        const TangleBead* previous = nullptr;
        const TangleBead* c = b;
        bool closed = false;
        for (int guard = 0; guard < 100000; guard++) {
            seen.push_back(c);
            const TangleBead* step = other_neighbour(c, previous);
            if (!step) break;
            // Coming back to the starting bead is what makes it a loop; a strand runs out at an
            // end with no next bead.
            if (step == b) {
                closed = true;
                break;
            }
            previous = c;
            c = step;
        }
        loops += closed;
    }
    return loops;
}

void expect_same_positions(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves this helper,
    // not the test that called it.
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); k++) {
        EXPECT_NEAR(a[k].x, b[k].x, 1e-12) << k;
        EXPECT_NEAR(a[k].y, b[k].y, 1e-12) << k;
        EXPECT_NEAR(a[k].z, b[k].z, 1e-12) << k;
    }
}

TEST_F(TangleTest, BasicLayoutsCoordinatesStrandsAndHeights) {
    struct Row {
        int kind;
        int nw_to, ne_to;                // where the strands from NW and NE end
        // Beads 4 to 7 of the list appear here in this order, so P_SE is p[5] and P_NW is p[7] in
        // the checks below.
        double inner[4][2];              // P_NE, P_SE, P_SW, P_NW in units of s
        double z_nw, z_se;               // heights of P_NW and P_SE
    };
    const Row rows[] = {
        {0, kNE, kNW, {{2, 2}, {2, 1}, {1, 1}, {1, 2}}, 0, 0},
        {1, kSE, kSW, {{2, 2}, {2, 1}, {1, 1}, {1, 2}}, zlow, zlow},
        {2, kSW, kSE, {{2, 2}, {2, 1}, {1, 1}, {1, 2}}, 0, 0},
        {3, kNE, kNW, {{2, 3}, {2, 0}, {1, 0}, {1, 3}}, 0, 0},
        {4, kSE, kSW, {{2, 2}, {2, 1}, {1, 1}, {1, 2}}, 0, 0},
    };
    for (const Row& r : rows) {
        // The tangle is pushed on the stack as well as returned, hence the pop at the end of each
        // round.
        Tangle* t = make_basic_tangle(r.kind);
        std::vector<Vec3> p = positions(t);
        ASSERT_EQ(p.size(), 8u);
        const double corners[4][2] = {{0, 3}, {3, 3}, {3, 0}, {0, 0}};
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(t->ends[k], beads(t)[k]) << r.kind;
            EXPECT_DOUBLE_EQ(p[k].x, corners[k][0] * s);
            EXPECT_DOUBLE_EQ(p[k].y, corners[k][1] * s);
            EXPECT_DOUBLE_EQ(p[4 + k].x, r.inner[k][0] * s) << r.kind;
            EXPECT_DOUBLE_EQ(p[4 + k].y, r.inner[k][1] * s) << r.kind;
        }
        // In a crossing the strand from NW to SE passes below, so its two inner beads are the
        // lowered ones; the strand from NE stays at height 0.
        EXPECT_DOUBLE_EQ(p[7].z, r.z_nw) << r.kind;
        EXPECT_DOUBLE_EQ(p[5].z, r.z_se) << r.kind;
        EXPECT_DOUBLE_EQ(p[4].z, 0.0);
        EXPECT_DOUBLE_EQ(p[6].z, 0.0);
        EXPECT_EQ(strand_end(t, kNW), r.nw_to) << r.kind;
        EXPECT_EQ(strand_end(t, kNE), r.ne_to) << r.kind;
        // The common links are made first: NW takes P_NW in slot A, and so on.
        EXPECT_EQ(t->ends[kNW]->a, beads(t)[7]);
        EXPECT_EQ(beads(t)[7]->a, t->ends[kNW]);
        EXPECT_EQ(t->framed, 0);
        EXPECT_EQ(t->free_ends, 4);
        pop_tangle();
    }
}

TEST_F(TangleTest, IntegerTanglesGrowToTheRightWithOneSense) {
    ASSERT_EQ(apply("3"), 1u);
    Tangle* t = tangle_stack.top;
    std::vector<Vec3> p = positions(t);
    // The first crossing has 8 beads and each further one adds 6: 8 + 2 x 6 = 20.
    EXPECT_EQ(p.size(), 20u);
    double lo = 1e9, hi = -1e9;
    int lowered = 0;
    for (const Vec3& v : p) {
        lo = std::min(lo, v.x);
        hi = std::max(hi, v.x);
        // The exact comparison works because the height is stored as given and not computed.
        lowered += v.z == zlow;
    }
    EXPECT_DOUBLE_EQ(lo, 0.0);
    // Each crossing is 3 s wide, so three of them end at 9 s = 5.4 while the height stays 3 s.
    EXPECT_DOUBLE_EQ(hi, 9 * s);
    EXPECT_EQ(lowered, 6);  // two lowered beads per crossing
    EXPECT_DOUBLE_EQ(t->ends[kNE]->position.x, 9 * s);
    EXPECT_DOUBLE_EQ(t->ends[kNE]->position.y, 3 * s);
    EXPECT_DOUBLE_EQ(t->ends[kSE]->position.x, 9 * s);
    EXPECT_DOUBLE_EQ(t->ends[kSE]->position.y, 0.0);
    EXPECT_EQ(strand_end(t, kNW), kSE);  // odd: the strands run across
    pop_tangle();
    apply("2");
    EXPECT_EQ(strand_end(tangle_stack.top, kNW), kNE);  // even: top and bottom
}

TEST_F(TangleTest, NegativeAndBiologyIntegerTanglesAreMirroredExactlyOnce) {
    // Three ways must give the same beads: 2 followed by the mirror, the integer -2, and a plain 2
    // in sense 2. Mirroring twice along any of them would bring back the unmirrored tangle.
    apply("2Z");
    std::vector<Vec3> mirrored = positions(tangle_stack.top);
    make_integer_tangle(-2);
    expect_same_positions(positions(tangle_stack.top), mirrored);
    clear_stack();
    tangle_sense = 2;
    apply("2");
    std::vector<Vec3> biology = positions(tangle_stack.top);
    // The direct call must mirror in this sense just like the digit, since the sense is applied on
    // both routes.
    make_integer_tangle(2);
    expect_same_positions(positions(tangle_stack.top), biology);
    expect_same_positions(biology, mirrored);
    // In biology sense the flat zero tangle is mirrored too, which leaves it flat.
    apply("0");
    // Negating 0.0 gives -0.0, which still compares equal to 0.0.
    for (const Vec3& v : positions(tangle_stack.top)) EXPECT_EQ(v.z, 0.0);
    CaptureOutput out;
    // One crossing above the limit is refused with a message and a null pointer, so a caller has
    // to check the result.
    EXPECT_EQ(make_integer_tangle(kMaxIntegerTangleCrossings + 1), nullptr);
    EXPECT_NE(out.take().find("too many crossings"), std::string::npos);
}

TEST_F(TangleTest, FlatCrossingMeetsInThePlane) {
    apply("X");
    // Neither strand is lowered, so the heights cannot tell which one is on top, yet the links
    // still run across from NW to SE.
    for (const Vec3& v : positions(tangle_stack.top)) EXPECT_EQ(v.z, 0.0);
    EXPECT_EQ(strand_end(tangle_stack.top, kNW), kSE);
}

TEST_F(TangleTest, SumPlacesTheUpperTangleToTheRight) {
    apply("11");
    Tangle* upper = tangle_stack.top;
    Tangle* lower = upper->below;
    // The pointers are taken before the sum, because afterwards the upper tangle is merged into
    // the lower one and no longer stands on the stack.
    TangleBead* upper_ne = upper->ends[kNE];
    TangleBead* upper_se = upper->ends[kSE];
    std::vector<const TangleBead*> lower_beads = beads(lower), upper_beads = beads(upper);
    int id = lower->id;
    apply("#");
    ASSERT_EQ(tangle_stack.count, 1);
    Tangle* t = tangle_stack.top;
    // The lower tangle survives under its own id and takes over the beads themselves, so the
    // right-hand ends are the same objects as before.
    EXPECT_EQ(t->id, id);
    EXPECT_EQ(tangle_bead_count(t), 16);
    EXPECT_EQ(t->ends[kNE], upper_ne);
    EXPECT_EQ(t->ends[kSE], upper_se);
    for (const TangleBead* b : lower_beads) {
        // The lower tangle is centred on the origin, 1.5 s to either side. The upper one starts at
        // 2.5 s, which leaves a gap of one spacing between the joined ends.
        EXPECT_GE(b->position.x, -1.5 * s - 1e-12);
        EXPECT_LE(b->position.x, 1.5 * s + 1e-12);
    }
    for (const TangleBead* b : upper_beads) {
        EXPECT_GE(b->position.x, 2.5 * s - 1e-12);
        EXPECT_LE(b->position.x, 5.5 * s + 1e-12);
    }
    EXPECT_EQ(strand_end(t, kNW), kNE);  // 1 + 1 = 2: top and bottom arcs
}

TEST_F(TangleTest, TurnsAndReflectionsPermuteTheEnds) {
    apply("3");
    Tangle* t = tangle_stack.top;
    // The ends are remembered as beads, so the checks show how each operation relabels them. A
    // quarter turn counterclockwise maps (x, y) to (-y, x) and brings the old NE end to NW.
    TangleBead* old[4] = {t->ends[0], t->ends[1], t->ends[2], t->ends[3]};
    std::vector<Vec3> start = positions(t);
    apply("@");
    EXPECT_EQ(t->ends[kNW], old[kNE]);
    EXPECT_EQ(t->ends[kNE], old[kSE]);
    EXPECT_EQ(t->ends[kSE], old[kSW]);
    EXPECT_EQ(t->ends[kSW], old[kNW]);
    EXPECT_DOUBLE_EQ(t->ends[kNW]->position.x, -3 * s);  // NE (9s, 3s) turned to (-3s, 9s)
    EXPECT_DOUBLE_EQ(t->ends[kNW]->position.y, 9 * s);
    // Together with the turn above this makes four quarter turns, which must restore positions and
    // labels.
    apply("@@@");
    expect_same_positions(positions(t), start);
    // Each string is an identity, so the labels must be back after it and the strings can follow
    // one another.
    for (const char* ops : {"@@@@", "xx", "yy"}) {
        apply(ops);
        for (int k = 0; k < 4; k++) EXPECT_EQ(t->ends[k], old[k]) << ops;
    }
    apply("x");
    EXPECT_EQ(t->ends[kNW], old[kNE]);
    EXPECT_EQ(t->ends[kSE], old[kSW]);
    // The first x here undoes the one before, so the checks see the effect of y alone: top and
    // bottom exchanged.
    apply("xy");
    EXPECT_EQ(t->ends[kNW], old[kSW]);
    EXPECT_EQ(t->ends[kNE], old[kSE]);
    EXPECT_EQ(t->framed, 0);
}

TEST_F(TangleTest, DiagonalReflectionKeepsNwAndSeAndPushesTheRightEndsOut) {
    apply("0");
    Tangle* t = tangle_stack.top;
    TangleBead* nw = t->ends[kNW];
    TangleBead* se = t->ends[kSE];
    apply("r");
    // The two extra beads become the new ends on the right; the beads that were there turn into
    // inner ones.
    EXPECT_EQ(tangle_bead_count(t), 10);
    EXPECT_EQ(t->ends[kNW], nw);
    EXPECT_NE(t->ends[kSE], se);  // pushed out by one bead
    EXPECT_EQ(strand_end(t, kNW), kSW);  // zero reflected: the infinity tangle's strands
    EXPECT_EQ(strand_end(t, kNE), kSE);
    EXPECT_DOUBLE_EQ(t->ends[kNE]->position.x, t->ends[kSE]->position.x);
    // The half width 1.5 s of the centred box plus one spacing is 2.5 s = 1.5.
    EXPECT_DOUBLE_EQ(t->ends[kNE]->position.x, 1.5 * s + s);  // centred box, one bead further out
}

TEST_F(TangleTest, HalfTwistsBelowLowerOneStrand) {
    struct Row {
        char op;
        // The six new beads follow the zero tangle's eight in the list, so index k here is p[8 +
        // k]. The two signs lower complementary pairs, 8 and 11 against 9 and 10, and the
        // remaining two beads are the new ends.
        int lowered_a, lowered_b;  // creation index among the six new beads
    };
    for (const Row& r : {Row{'+', 0, 3}, Row{'-', 1, 2}}) {
        apply("0");
        Tangle* t = tangle_stack.top;
        ASSERT_EQ(tangle_calc_apply(r.op), 1);
        std::vector<Vec3> p = positions(t);
        ASSERT_EQ(p.size(), 14u);
        for (int k = 0; k < 6; k++) EXPECT_EQ(p[8 + k].z, k == r.lowered_a || k == r.lowered_b ? zlow : 0.0) << r.op << k;
        // The first new bead lies about a third of the way from SW to SE: 0.333 x 1.8 = 0.5994,
        // not exactly s, because the weights are the rounded 0.667 and 0.333.
        double xa = 0.667 * 0 + 0.333 * 3 * s;
        EXPECT_NEAR(p[8].x, xa, 1e-12);
        EXPECT_NEAR(p[8].y, -s, 1e-12);
        // The bottom ends move to the last two new beads, so a further twist hangs below this one.
        EXPECT_EQ(t->ends[kSW], beads(t)[12]);
        EXPECT_EQ(t->ends[kSE], beads(t)[13]);
        EXPECT_EQ(strand_end(t, kNW), kNE);  // the zero tangle's top arc is untouched
        pop_tangle();
    }
}

TEST_F(TangleTest, MirrorsTurnEveryCrossingOver) {
    apply("1");
    std::vector<Vec3> p = positions(tangle_stack.top);
    apply("Z");
    std::vector<Vec3> big = positions(tangle_stack.top);
    // The first Z undoes the mirror above, so the small z starts from the original heights.
    apply("Zz");
    std::vector<Vec3> small = positions(tangle_stack.top);
    for (size_t k = 0; k < p.size(); k++) {
        EXPECT_DOUBLE_EQ(big[k].z, -p[k].z);
        // The small mirror stays within the two levels, 0 and -0.6, whereas the big one raises the
        // lowered strand to +0.6.
        EXPECT_DOUBLE_EQ(small[k].z, p[k].z == 0 ? zlow : 0.0);  // 'z' exchanges 0 and zlow
    }
}

TEST_F(TangleTest, NumeratorClosureArcsAboveAndBelow) {
    apply("1");
    Tangle* t = tangle_stack.top;
    // Called directly, the closure adds its beads and leaves the tangle on the stack; the
    // character N also copies it to the knot.
    numerator_closure(t);
    EXPECT_EQ(t->free_ends, 0);
    std::vector<Vec3> p = positions(t);
    ASSERT_EQ(p.size(), 12u);
    // Two beads go above the tangle and two below, each 2 away from the box as tg1offset says and
    // raised to tgzhigh, so that the arcs pass clear of the crossing.
    const double expected[4][3] = {{0, 3 * s + 2, 0.6}, {3 * s, 3 * s + 2, 0.6}, {3 * s, -2, 0.6}, {0, -2, 0.6}};
    for (int k = 0; k < 4; k++) {
        EXPECT_DOUBLE_EQ(p[8 + k].x, expected[k][0]);
        EXPECT_DOUBLE_EQ(p[8 + k].y, expected[k][1]);
        EXPECT_DOUBLE_EQ(p[8 + k].z, expected[k][2]);
    }
    CaptureOutput out;
    // A closed tangle has no free ends left, so a second closure must complain and add nothing.
    numerator_closure(t);
    EXPECT_EQ(out.take(), " *** Tangle has 0 free ends, expecting 4.\n");
    EXPECT_EQ(tangle_bead_count(t), 12);
}

TEST_F(TangleTest, PaddingBringsTheShorterSummandOut) {
    tangle_padding = 1;
    // The turned copy is 6 s tall and the other 3 s. Each has 8 + 6 = 14 beads, and the two
    // further beads come from the padding.
    apply("2!@#");  // a two-crossing tangle plus its quarter turn, twice as tall
    Tangle* t = tangle_stack.top;
    EXPECT_EQ(tangle_bead_count(t), 14 + 14 + 2);
    EXPECT_DOUBLE_EQ(t->ends[kNW]->position.y, -t->ends[kSW]->position.y);
    EXPECT_DOUBLE_EQ(t->ends[kNW]->position.x, t->ends[kSW]->position.x);
    clear_stack();
    // Summands of equal height need no padding even when it is switched on: 8 + 8 = 16.
    apply("11#");
    EXPECT_EQ(tangle_bead_count(tangle_stack.top), 16);
}

TEST_F(TangleTest, SumOfInfinitiesMakesALoopThatDuplicatesAndCopies) {
    apply("ii");
    // The sum takes no new id, so the duplicate made after it gets the next number.
    int last_id = tangle_stack.top->id;
    apply("#");
    Tangle* t = tangle_stack.top;
    // The right strand of the lower tangle and the left strand of the upper one are joined at both
    // ends. That closes a loop without any end, which a copy that only follows strands from the
    // ends would miss.
    EXPECT_EQ(loop_count(t), 1);
    EXPECT_EQ(strand_end(t, kNW), kSW);
    apply("!");
    ASSERT_EQ(tangle_stack.count, 2);
    Tangle* d = tangle_stack.top;
    EXPECT_EQ(d->id, last_id + 1);
    EXPECT_EQ(tangle_bead_count(d), tangle_bead_count(t));
    EXPECT_EQ(loop_count(d), 1);
    EXPECT_EQ(strand_end(d, kNW), kSW);
    EXPECT_EQ(strand_end(d, kNE), kSE);
    // The copy lists ends, strand beads and then the loop: the same places in another order.
    auto sorted = [](std::vector<Vec3> p) {
        // The order compares x, then y, then z. A duplicate holds the same coordinates, so both
        // lists sort alike.
        std::sort(p.begin(), p.end(), [](const Vec3& a, const Vec3& b) {
            return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
        });
        return p;
    };
    expect_same_positions(sorted(positions(d)), sorted(positions(t)));
    // Duplication marks beads while it walks, and a mark left behind would mislead the next walk.
    for (const TangleBead* b : beads(t)) EXPECT_EQ(b->mark, 0);
    copy_tangles_to_arena(1);
    ASSERT_EQ(knot.component_count, 3);
    int closed = 0;
    for (int c = 0; c < 3; c++) {
        const ComponentRecord& r = knot.component_table[c];
        closed += r.closed;
        // An infinity tangle has two strands of 4 beads. The outer two stay open, and the inner
        // two form the loop of 8.
        EXPECT_EQ(r.last_bead - r.first_bead + 1, r.closed ? 8 : 4) << c;
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(knot.bead_count, 16);
    // auto-colour (on by default) spreads the hues over the new components.
    for (int c = 1; c < 3; c++) {
        const ComponentRecord& a = knot.component_table[c - 1];
        const ComponentRecord& b = knot.component_table[c];
        // Only neighbouring components are compared, and one differing colour channel is enough.
        EXPECT_FALSE(a.red == b.red && a.green == b.green && a.blue == b.blue) << c;
    }
}

TEST_F(TangleTest, DuplicatingEndsJoinedDirectly) {
    Tangle* t = new_tangle();
    for (int k = 0; k < 4; k++) t->ends[k] = add_tangle_bead(t);
    // NW and NE are linked with no bead between them, so the copy must recognise the partner end
    // in the very first step and not create it twice.
    link_tangle_beads(t->ends[kNW], t->ends[kNE]);
    TangleBead* inner = add_tangle_bead(t);
    link_tangle_beads(t->ends[kSW], inner);
    link_tangle_beads(inner, t->ends[kSE]);
    duplicate_tangle();
    ASSERT_EQ(tangle_stack.count, 2);
    Tangle* d = tangle_stack.top;
    EXPECT_EQ(tangle_bead_count(d), 5);
    EXPECT_EQ(d->ends[kNW]->a, d->ends[kNE]);
    EXPECT_EQ(strand_end(d, kSW), kSE);
}

TEST_F(TangleTest, DuplicateMeetingANullNeighbourLeavesTheStackAsItWas) {
    Tangle* t = new_tangle();
    for (int k = 0; k < 4; k++) t->ends[k] = add_tangle_bead(t);
    TangleBead* dangling = add_tangle_bead(t);
    link_tangle_beads(t->ends[kNW], dangling);  // a strand broken after one bead
    link_tangle_beads(t->ends[kSW], t->ends[kSE]);
    CaptureOutput out;
    duplicate_tangle();
    // The half-made copy is taken off again and the marks are cleared, so a failed duplication
    // leaves nothing to clean up.
    EXPECT_EQ(out.take(), " *** Null bead.\n");
    EXPECT_EQ(tangle_stack.count, 1);
    EXPECT_EQ(tangle_stack.top, t);
    EXPECT_EQ(tangle_stack.bottom, t);
    for (const TangleBead* b : beads(t)) EXPECT_EQ(b->mark, 0);
}

TEST_F(TangleTest, LinksAreSymmetricOrNotMadeAtAll) {
    Tangle* t = new_tangle();
    TangleBead* a = add_tangle_bead(t);
    TangleBead* b = add_tangle_bead(t);
    TangleBead* c = add_tangle_bead(t);
    TangleBead* d = add_tangle_bead(t);
    link_tangle_beads(a, b);
    link_tangle_beads(a, c);
    tangle_link_error = 0;
    // Both beads must have a free slot before either is written; otherwise d would point at a bead
    // that does not point back. The refusal is reported through tangle_link_error alone.
    link_tangle_beads(a, d);  // a has no free slot
    EXPECT_EQ(tangle_link_error, 1);
    EXPECT_EQ(d->a, nullptr);
    EXPECT_EQ(a->a, b);
    EXPECT_EQ(a->b, c);
    CaptureOutput out;
    EXPECT_EQ(strand_start(d), nullptr);
    EXPECT_EQ(out.take(), " *** Bead has no neighbours!\n");
    // The walk leaves a through slot A first, so of the two ends it reports b. On a loop there is
    // no end and the bead itself is the start.
    EXPECT_EQ(strand_start(a), b);  // b and c are the ends of the strand b-a-c; A first
    link_tangle_beads(b, c);        // now a loop
    EXPECT_EQ(strand_start(a), a);
}

TEST_F(TangleTest, StackOrderPopRotateExchangeAndListing) {
    apply("012");  // ids n, n+1, n+2 with 2 on top
    // Ids keep counting across tests, so the expected orders are written relative to the newest
    // one.
    int top = tangle_stack.top->id;
    auto order = []() {
        std::vector<int> ids;
        for (Tangle* t = tangle_stack.top; t; t = t->below) ids.push_back(t->id);
        return ids;
    };
    EXPECT_EQ(order(), (std::vector<int>{top, top - 1, top - 2}));
    apply("<");
    // The bottom tangle comes to the top, and the bottom pointer has to move up with it; the
    // opposite rotation undoes both.
    EXPECT_EQ(order(), (std::vector<int>{top - 2, top, top - 1}));
    EXPECT_EQ(tangle_stack.bottom->id, top - 1);
    apply(">");
    EXPECT_EQ(order(), (std::vector<int>{top, top - 1, top - 2}));
    EXPECT_EQ(tangle_stack.bottom->id, top - 2);
    apply("e");
    EXPECT_EQ(order(), (std::vector<int>{top - 1, top, top - 2}));
    // This pops the tangle just exchanged to the top. The following exchange then works on a stack
    // of exactly two, where the bottom pointer changes as well.
    apply("~");
    apply("e");
    EXPECT_EQ(order(), (std::vector<int>{top - 2, top}));
    EXPECT_EQ(tangle_stack.bottom->id, top);
    {
        CaptureOutput out;
        print_tangle_stack();
        EXPECT_EQ(out.take(), std::to_string(top - 2) + " (8 beads) --> " + std::to_string(top) +
                                  " (14 beads) --> NULL\nfirst_tangle = " + std::to_string(top - 2) +
                                  ", last_tangle = " + std::to_string(top) + "\n");
    }
    EXPECT_EQ(pop_tangle(), 1);
    // This pop succeeds but returns 0, because the result tells whether tangles are left.
    EXPECT_EQ(pop_tangle(), 0);
    EXPECT_EQ(tangle_stack.top, nullptr);
    EXPECT_EQ(tangle_stack.bottom, nullptr);
    EXPECT_EQ(pop_tangle(), 0);
    CaptureOutput out;
    print_tangle_stack();
    EXPECT_EQ(out.take(), "NULL\n");
}

TEST_F(TangleTest, CentringKeepsHeights) {
    apply("1");
    Tangle* t = tangle_stack.top;
    translate_tangle(t, 5, -7);
    Vec3 lo, hi;
    centre_tangle(t, &lo, &hi);
    std::vector<Vec3> p = positions(t);
    EXPECT_DOUBLE_EQ(p[0].x, -1.5 * s);
    EXPECT_DOUBLE_EQ(p[0].y, 1.5 * s);
    EXPECT_EQ(p[7].z, zlow);
    EXPECT_EQ(p[4].z, 0.0);
    EXPECT_DOUBLE_EQ(hi.x, 1.5 * s);
    EXPECT_DOUBLE_EQ(lo.y, -1.5 * s);
    // The box runs from -0.6 to 0 in z, so half its height is 0.3. Centring shifts x and y only,
    // and the returned corners are measured from the middle.
    EXPECT_DOUBLE_EQ(hi.z, 0.3);  // relative to the mid-height, although no bead moved in z
}

TEST_F(TangleTest, RefusalsStopTheStringAndChangeNothing) {
    struct Row {
        const char* ops;
        // The number of characters accepted before the refusal: "(2/3," gets through "(2/3" and
        // stops at the comma, so 4. In "(2147483648)" the last digit overflows an int, so 10,
        // while 2147483647 is read in full and refused at the closing parenthesis, so 11.
        size_t applied;
        int count;
        const char* message;
    };
    const Row rows[] = {
        {"!", 0, 0, " *** wrong number of tangles (0) for `!' command (expecting at least 1)\n"},
        {"@", 0, 0, " *** wrong number of tangles (0) for `@' command (expecting at least 1)\n"},
        {"1#", 1, 1, " *** wrong number of tangles (1) for `#' command (expecting at least 2)\n"},
        {"1e", 1, 1, " *** wrong number of tangles (1) for `e' command (expecting at least 2)\n"},
        {"11111c", 5, 5, " *** wrong number of tangles (5) for `c' command (expecting 6)\n"},
        {"q1", 0, 0, " *** unknown tangle operator `q'\n"},
        {"(2/3,", 4, 0, " *** can't have both `/' and `,' inside parentheses\n"},
        {"(1,2/", 4, 0, " *** can't have both `,' and `/' inside parentheses\n"},
        {"(12a", 3, 0, " *** bad symbol `a' found inside parentheses.\n"},
        {"(2147483647)", 11, 0, " *** too many crossings (2147483647) for an integer tangle (at most 100000)\n"},
        {"(2147483648)", 10, 0, " *** number too large inside parentheses\n"},
        {"(1000,1000,1000,1000)", 20, 0, " *** continued fraction too large inside parentheses\n"},
    };
    // Twenty terms fill the array: a twenty-first, after a comma or at the closing parenthesis,
    // is refused.
    std::string twenty = "(";
    // This gives one opening parenthesis and twenty terms with their commas, 41 characters. The
    // digit of the next term is still accepted, so the refusal comes after 42.
    for (int k = 0; k < 20; k++) twenty += "1,";
    // The rows below keep pointers into these two strings, so both must outlive the loop.
    const std::string comma = twenty + "1,", closing = twenty + "1)";
    std::vector<Row> all(std::begin(rows), std::end(rows));
    all.push_back({comma.c_str(), 42, 0, " *** too many terms (19) in continued fraction!\n"});
    all.push_back({closing.c_str(), 42, 0, " *** too many terms (19) in continued fraction!\n"});
    for (const Row& r : all) {
        clear_stack();
        CaptureOutput out;
        EXPECT_EQ(apply(r.ops), r.applied) << r.ops;
        EXPECT_EQ(tangle_stack.count, r.count) << r.ops;
        EXPECT_EQ(out.take(), r.message) << r.ops;
        // A refusal inside parentheses has to leave the fraction; otherwise this digit would be
        // swallowed as part of a number and push nothing.
        EXPECT_EQ(apply("1"), 1u) << r.ops;  // the parentheses were left
    }
}

TEST_F(TangleTest, FractionsPushTheirRationalTangles) {
    struct Row {
        // The terms of a continued fraction read from the left: (2,3) is 2 + 1/3 = 7/3 and (2,-3)
        // is 2 - 1/3 = 5/3. A sign in the denominator moves to the numerator, and 1/0 is the
        // infinity tangle.
        const char* fraction;
        const char* same_as;
    };
    const Row rows[] = {{"(3)", "3"},          {"(-2)", "2Z"},         {"(7/-3)", "(-7/3)"}, {"(2,3)", "(7/3)"},
                        {"(7/3)", "12*2*"},    {"(-7/3)", "12*2*z"},   {"(0)", "0"},         {"(1/0)", "i"},
                        {"(2,-3)", "(5/3)"}};
    for (const Row& r : rows) {
        clear_stack();
        apply(r.fraction);
        ASSERT_EQ(tangle_stack.count, 1) << r.fraction;
        // The positions are copied out, because clearing the stack for the second string frees the
        // beads they came from.
        std::vector<Vec3> got = positions(tangle_stack.top);
        clear_stack();
        apply(r.same_as);
        ASSERT_EQ(tangle_stack.count, 1) << r.same_as;
        expect_same_positions(got, positions(tangle_stack.top));
    }
    clear_stack();
    // At this level the calculator prints the operator string that it builds a fraction from.
    params.verbose = 2;
    CaptureOutput out;
    tangle_calc_fraction(7, -3);
    EXPECT_EQ(out.take(), "(-7/3) --> 12*2*z\n");
    EXPECT_EQ(tangle_stack.count, 1);
    // 0/0 stands for no tangle and is refused, so the one pushed above stays alone on the stack.
    tangle_calc_fraction(0, 0);
    EXPECT_EQ(out.take(), " *** rational_to_tcalc_string () called with arguments (0,0)\n");
    EXPECT_EQ(tangle_stack.count, 1);
    // 1/2147483647 = 0 + 1/(2147483646 + 1/1): a term no integer tangle can have. Nothing of it stays.
    tangle_calc_fraction(1, 2147483647);
    EXPECT_EQ(out.take(), " *** the tangle of 1/2147483647 is too large to build\n");
    EXPECT_EQ(tangle_stack.count, 1);
    // The internal string must not leave a parenthesis open after a failure, or the next
    // characters would be read as digits of a fraction.
    EXPECT_FALSE(tangle_fraction_open());
    EXPECT_EQ(apply("(1/200001)"), 10u);  // the same inside parentheses, which still count as done
    EXPECT_EQ(out.take(), " *** the tangle of 1/200001 is too large to build\n");
    EXPECT_EQ(tangle_stack.count, 1);
}

TEST_F(TangleTest, AutoDuplicateCompletesOneOperationAndStopsTheString) {
    apply("1");
    // The sum needs two tangles and finds one, so the flag duplicates it first: 8 + 8 = 16 beads.
    // The return value 0 makes apply stop, so the 3 is not reached.
    EXPECT_EQ(apply("`#3"), 1u);  // '#' is carried out through the flag but returns 0
    ASSERT_EQ(tangle_stack.count, 1);
    EXPECT_EQ(tangle_bead_count(tangle_stack.top), 16);
    EXPECT_EQ(apply("#"), 0u);  // the flag was used up
    clear_stack();
    apply("`");
    // The flag cannot help on an empty stack and is not used up by the attempt.
    EXPECT_EQ(apply("!"), 0u);  // nothing to duplicate from
    EXPECT_EQ(tangle_stack.count, 0);
    apply("1");
    // The first character pops the single tangle; the second finds nothing and is refused.
    EXPECT_EQ(apply("~~"), 1u);
    apply("1");
    EXPECT_EQ(apply("<"), 0u);  // the flag from before is still set: duplicates, then rotates
    EXPECT_EQ(tangle_stack.count, 2);
}

TEST_F(TangleTest, CombineAllIsAChainOfProductsFromTheBottomUp) {
    apply("23o");
    std::vector<Vec3> two = positions(tangle_stack.top);
    clear_stack();
    // With two tangles the chain is a single sum, without a reflection.
    apply("23#");
    expect_same_positions(two, positions(tangle_stack.top));
    clear_stack();
    apply("234o");
    ASSERT_EQ(tangle_stack.count, 1);
    std::vector<Vec3> three = positions(tangle_stack.top);
    clear_stack();
    // With three, the result so far is reflected before the next tangle is added. Adding starts
    // with the bottom of the stack, which is the 2.
    apply("2r3#r4#");  // (T3 reflected + T2) reflected + T1
    expect_same_positions(three, positions(tangle_stack.top));
}

TEST_F(TangleTest, RandomElementaryTanglesTakeOneDrawEach) {
    set_seed_raw(12345);
    int kinds[4] = {0, 0, 0, 0};
    for (int k = 0; k < 60; k++) {
        int seed = current_seed();
        // The upper bound is exclusive, so this draws 0 to 3. The seed is then put back, so that
        // the calculator must make the same single draw.
        int expected = rand_integer(0, 4);
        set_seed_raw(seed);
        apply("?");
        std::vector<Vec3> p = positions(tangle_stack.top);
        ASSERT_EQ(p.size(), 8u);
        int over = strand_end(tangle_stack.top, kNW);
        // The strand from NW tells the zero and infinity tangles apart; the two crossings differ
        // only in whether that strand is lowered or raised.
        int kind = over == kNE ? 0 : over == kSW ? 1 : p[7].z < 0 ? 2 : 3;
        EXPECT_EQ(kind, expected);
        if (kind == 3) {
            EXPECT_DOUBLE_EQ(p[7].z, -zlow);
        }
        kinds[kind]++;
        pop_tangle();
    }
    // The seed is fixed, so the 60 draws are the same in each run and each kind has to turn up.
    for (int n : kinds) EXPECT_GT(n, 0);
}

TEST_F(TangleTest, RunStringClosesUnlessACommaOrCopyCame) {
    // The comma keeps the tangle on the stack for a later string. The empty string then supplies
    // the missing closure: 20 beads plus 4 for the arcs make 24, and an odd number of crossings
    // gives one component.
    run_tangle_calc_string("3,");
    EXPECT_EQ(tangle_stack.count, 1);
    EXPECT_EQ(knot.bead_count, 3);  // the test knot is untouched
    run_tangle_calc_string("");
    EXPECT_EQ(tangle_stack.count, 0);
    EXPECT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.bead_count, 24);
    EXPECT_EQ(knot.component_table[0].closed, 1);
    // The dot copies without closing, so the two arcs of the zero tangle arrive as open
    // components.
    run_tangle_calc_string("0.");
    EXPECT_EQ(knot.component_count, 2);
    EXPECT_EQ(knot.component_table[0].closed + knot.component_table[1].closed, 0);
    // A refusal drops the rest of the string and no closure follows.
    run_tangle_calc_string("1@#2");
    EXPECT_EQ(tangle_stack.count, 1);
    EXPECT_EQ(knot.component_count, 2);
    clear_stack();
    tcalc_mode_active = 1;
    run_tangle_calc_string("3");
    EXPECT_EQ(tangle_stack.count, 1);  // the window mode closes nothing by itself
}

// A stand-in for the templates: 'q' has two holders, 'w' one once its file has been loaded.
namespace fake_templates {
int placed = 0;
bool loaded = false;
// A negative count means that the character names no template. That is also the answer for w until
// load_file has been asked for it.
int holder_count(int c) { return c == 'q' ? 2 : (c == 'w' && loaded ? 1 : -1); }
// The assignment inside the condition records the load, and it runs for w only because of the
// short circuit.
bool load_file(int c) { return c == 'w' && (loaded = true); }
void place(int) { placed++; }
int count() { return 1; }
bool entry(int, char* c, int* holders) {
    *c = 'q';
    *holders = 2;
    return true;
}
}  // namespace fake_templates

TEST_F(TangleTest, TemplatesTakeTheirHoldersAndCopyWithoutCentring) {
    TangleTemplateHooks hooks;
    hooks.holder_count = fake_templates::holder_count;
    hooks.load_file = fake_templates::load_file;
    hooks.place = fake_templates::place;
    hooks.count = fake_templates::count;
    hooks.entry = fake_templates::entry;
    install_tangle_template_hooks(hooks);
    CaptureOutput out;
    // The number of tangles must equal the number of holders, and the check comes before the
    // placement, so nothing is placed here.
    EXPECT_EQ(apply("1q"), 1u);
    EXPECT_EQ(out.take(), " *** wrong number of tangles (1) for `q' command (expecting 2)\n");
    clear_stack();
    run_tangle_calc_string("11q");  // the placement copies; no closure follows
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(fake_templates::placed, 1);
    EXPECT_EQ(tangle_stack.count, 0);
    EXPECT_EQ(knot.bead_count, 16);
    Vec3 hi, lo;
    bounding_box(&hi, &lo);
    // The crossings start at x = 0. A centred copy would put the lower bound at a negative value.
    EXPECT_DOUBLE_EQ(lo.x, 0.0);  // where the tangles were: not centred
    // The request for an uncentred copy must not outlive the copy, or the next ordinary one would
    // stay off centre.
    EXPECT_FALSE(tangle_template_copy());
    // The digit is offered to the templates first. It has none, so it falls back to an integer
    // tangle, and w then loads its file and takes that tangle.
    apply("3w");
    EXPECT_TRUE(fake_templates::loaded);
    EXPECT_EQ(fake_templates::placed, 2);
    EXPECT_EQ(tangle_stack.count, 0);
    EXPECT_EQ(knot.bead_count, 20);  // the digit had no template: the integer tangle 3
    tangle_subcommand("template", "", 0, 1);
    EXPECT_EQ(out.take(), "template: command: q, nhold: 2\nnumber of installed tangle templates is 1\n");
    install_tangle_template_hooks(TangleTemplateHooks{});
    // With empty hooks the character is unknown again, so the templates really are reached through
    // the hooks alone.
    EXPECT_EQ(apply("q"), 0u);
    EXPECT_EQ(out.take(), " *** unknown tangle operator `q'\n");
}

// What every operation must keep: links symmetric, no bead without a neighbour, four distinct
// ends with one neighbour each, strands pairing the ends, and every other bead on a strand or loop.
void expect_well_formed(const Tangle* t, const std::string& ops) {
    std::vector<const TangleBead*> all = beads(t);
    for (const TangleBead* b : all) {
        ASSERT_TRUE(b->a || b->b) << ops;
        for (const TangleBead* n : {b->a, b->b}) {
            if (n) {
                // A link that one bead holds and the other does not would send a walk astray, so
                // both directions are checked.
                ASSERT_TRUE(n->a == b || n->b == b) << ops;
            }
        }
    }
    for (int k = 0; k < 4; k++) {
        ASSERT_NE(t->ends[k], nullptr) << ops;
        // The two negations make this an exclusive or: an end has exactly one neighbour.
        EXPECT_TRUE(!t->ends[k]->a != !t->ends[k]->b) << ops << " end " << k;
        for (int j = 0; j < k; j++) EXPECT_NE(t->ends[k], t->ends[j]) << ops;
    }
    int nw = strand_end(t, kNW);
    // kNW is 0, so this rules out both a broken strand and one that ends where it began.
    ASSERT_GT(nw, 0) << ops;
    // An end not used by the first strand is chosen; its strand must reach the fourth end, since
    // the other two are taken.
    int other = nw == kNE ? kSE : kNE;
    int partner = strand_end(t, other);
    EXPECT_NE(partner, -1) << ops;
    EXPECT_NE(partner, kNW) << ops;
    EXPECT_NE(partner, nw) << ops;
}

TEST_F(TangleTest, RandomOperationStringsKeepEveryTangleWellFormed) {
    // The characters that close or copy a tangle, and the parentheses, are left out, so the
    // tangles stay on the stack and can be checked after each step.
    const std::string alphabet = "0i123_?!#*&+-@rxyZz~<>eo`";
    set_seed_raw(2718);
    params.silent = 1;
    for (int run = 0; run < 150; run++) {
        clear_stack();
        std::string ops;
        for (int k = 0; k < 14; k++) ops += alphabet[rand_integer(0, static_cast<int>(alphabet.size()))];
        tangle_link_error = 0;
        for (char c : ops) {
            // The result is ignored on purpose: a refused operation must leave the stack just as
            // well formed as a successful one.
            tangle_calc_apply(static_cast<unsigned char>(c));
            // The whole stack is checked, as an operation may damage a tangle below the ones it
            // works on.
            for (const Tangle* t = tangle_stack.top; t; t = t->below) expect_well_formed(t, ops);
        }
        EXPECT_EQ(tangle_link_error, 0) << ops;
        if (tangle_stack.count) {
            apply(".");
            int beads = 0;
            for (int c = 0; c < knot.component_count; c++) {
                const ComponentRecord& r = knot.component_table[c];
                EXPECT_GE(r.last_bead, r.first_bead) << ops;
                beads += r.last_bead - r.first_bead + 1;
            }
            // The components must share out the beads completely, with no bead lost or counted
            // twice.
            EXPECT_EQ(beads, knot.bead_count) << ops;
        }
    }
    params.silent = 0;
}

TEST_F(TangleTest, ConstructorsReachTheCalculatorThroughTheirLink) {
    // The link runs the string like the calculator itself, closure included: 20 beads plus 4.
    run_tangle_calculator_string("3");
    EXPECT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.bead_count, 24);
}

TEST_F(TangleTest, EmptyStackClosureReportsTwiceAndStillCounts) {
    CaptureOutput out;
    // The result is 1 although nothing was closed, so an empty stack does not stop a string here.
    // The knot keeps its three beads.
    EXPECT_EQ(tangle_calc_apply('N'), 1);
    EXPECT_EQ(out.take(), " *** No tangles on tangle stack.\n *** no tangles on tangle stack\n");
    EXPECT_EQ(knot.bead_count, 3);
}

TEST_F(TangleTest, CopyWalksStrandsFromTheirEnds) {
    apply("1N");
    ASSERT_EQ(knot.component_count, 1);
    // The crossing has 8 beads and the closure adds 4.
    EXPECT_EQ(knot.bead_count, 12);
    EXPECT_EQ(knot.component_table[0].closed, 1);
    apply("0.");
    ASSERT_EQ(knot.component_count, 2);
    for (int c = 0; c < 2; c++) {
        const ComponentRecord& r = knot.component_table[c];
        EXPECT_EQ(r.last_bead - r.first_bead + 1, 4);
        EXPECT_EQ(r.closed, 0);
    }
    // Centred: the zero tangle spans -1.5 s .. 1.5 s; the first component is the top arc, walked
    // from NW (the first marked bead is NW, an end).
    EXPECT_DOUBLE_EQ(knot.bead_positions[0].x, -1.5 * s);
    EXPECT_DOUBLE_EQ(knot.bead_positions[0].y, 1.5 * s);
    EXPECT_DOUBLE_EQ(knot.bead_positions[3].x, 1.5 * s);
    EXPECT_DOUBLE_EQ(knot.bead_positions[3].y, 1.5 * s);
    // A copy takes the tangles off the stack once they are in the knot.
    EXPECT_EQ(tangle_stack.count, 0);
}

TEST_F(TangleTest, CopyStoresAnUndoSnapshotFirst) {
    undo_armed = 1;
    std::string before = last_undo_name();
    apply("3N");
    // A new name shows that a snapshot was stored. It must be taken before the copy overwrites the
    // beads, hence the three positions expected below.
    EXPECT_NE(last_undo_name(), before);
    std::shared_ptr<const PositionBlock> stored = stored_bead_positions(last_undo_name().c_str());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 3u);  // the test knot as it was
}

TEST_F(TangleTest, CopyRefusesTooManyBeadsBeforeTouchingTheKnot) {
    // A tangle of n crossings has 8 + 6 (n - 1) beads, which exceeds the capacity with this n: a
    // capacity of 1000 gives 168 crossings and 1010 beads.
    int crossings = knot.bead_capacity / 6 + 2;
    if (crossings > kMaxIntegerTangleCrossings) GTEST_SKIP() << "the bead arrays were grown far by another test";
    make_integer_tangle(crossings);
    CaptureOutput out;
    copy_tangles_to_arena(1);
    EXPECT_EQ(out.take(), " *** too many beads (" + std::to_string(8 + 6 * (crossings - 1)) + ") in tangle\n");
    EXPECT_EQ(knot.bead_count, 3);
    // A refused copy keeps the tangle, so the user can still work on it; asking for two tangles
    // then fails on the count.
    EXPECT_EQ(tangle_stack.count, 1);
    copy_tangles_to_arena(2);
    EXPECT_EQ(out.take(), " *** too few tangles to perform operation\n");
}

TEST_F(TangleTest, CopyGrowsTheComponentTable) {
    int loops = knot.component_capacity;  // more components than the table holds
    std::string ops = "i";
    // Each further infinity tangle closes one loop with its neighbour, and the two outermost
    // strands stay open, which gives loops + 2 components.
    for (int k = 0; k < loops; k++) ops += "i#";
    apply(ops);
    ASSERT_EQ(tangle_stack.count, 1);
    apply(".");
    EXPECT_EQ(knot.component_count, loops + 2);
    EXPECT_GE(knot.component_capacity, loops + 2);
    int closed = 0;
    for (int c = 0; c < knot.component_count; c++) closed += knot.component_table[c].closed;
    EXPECT_EQ(closed, loops);
    EXPECT_EQ(knot.bead_count, 8 * (loops + 1));
}

// Each placement record ends with its bead count and the mean of its beads where the knot has them
// (after the centring).
TEST_F(TangleTest, CopyCompletesThePlacementRecords) {
    apply("0");
    // placed_index counts from 1, so beads marked 1 belong to placed_tangles[0]. The marks travel
    // with the beads and connect them to their record after the copy.
    for (TangleBead* b = tangle_stack.top->first_bead; b; b = b->next) b->placed_index = 1;
    apply("3");
    // The shift keeps the two tangles apart, so a mix-up of their means would show.
    translate_tangle(tangle_stack.top, 10, 4);
    for (TangleBead* b = tangle_stack.top->first_bead; b; b = b->next) b->placed_index = 2;
    placed_tangles.assign(3, PlacedTangle{});
    placed_tangles[2].bead_count = 7;  // stale values are cleared first
    copy_tangles_to_arena(2);
    ASSERT_EQ(knot.bead_count, 28);
    auto mean = [](int first, int n) {
        Vec3 sum{0, 0, 0};
        for (int k = first; k < first + n; k++) add_vector(&sum, &sum, &knot.bead_positions[k]);
        mult_vector(&sum, &sum, 1.0 / n);
        return sum;
    };
    // The top tangle (3) is walked first: knot beads 0..19, then the zero tangle's 20..27.
    const Vec3 expected[2] = {mean(20, 8), mean(0, 20)};
    const int counts[2] = {8, 20};
    for (int k = 0; k < 2; k++) {
        EXPECT_EQ(placed_tangles[k].bead_count, counts[k]);
        EXPECT_NEAR(placed_tangles[k].centre.x, expected[k].x, 1e-9);
        EXPECT_NEAR(placed_tangles[k].centre.y, expected[k].y, 1e-9);
        EXPECT_NEAR(placed_tangles[k].centre.z, expected[k].z, 1e-9);
    }
    // No bead carries index 3, so the stale count of 7 must have been reset to 0.
    EXPECT_EQ(placed_tangles[2].bead_count, 0);
    EXPECT_EQ(placed_tangles[2].centre.x, 0.0);
    placed_tangles.clear();
}

TEST_F(TangleTest, CubeJoinsSixTanglesIntoClosedComponents) {
    // A leftover holder count is planted here to show that the cube resets it.
    tangle_holder_count = 1;
    CaptureOutput out;
    // The six characters before c push six tangles of 8 beads, whichever kind the random one is,
    // so 48 beads arrive. The cube joins all the ends, hence no open component.
    EXPECT_EQ(apply("11i0?1c"), 7u);
    EXPECT_EQ(out.take(), "Centering tangles ... Done.\nRotating beads ... Done.\nPlacing beads ... Done.\n");
    EXPECT_EQ(tangle_stack.count, 0);
    EXPECT_EQ(knot.bead_count, 48);
    for (int c = 0; c < knot.component_count; c++) EXPECT_EQ(knot.component_table[c].closed, 1) << c;
    EXPECT_EQ(tangle_holder_count, 0);
}

TEST_F(TangleTest, DenominatorClosureTurnsFirst) {
    // Without the turn the two counts would be exchanged, since an ordinary closure of the zero
    // tangle gives two circles.
    apply("0D");
    EXPECT_EQ(knot.component_count, 1);  // D(0) = N(infinity): one unknot
    apply("iD");
    EXPECT_EQ(knot.component_count, 2);  // D(infinity) = N(0): two circles
    for (int c = 0; c < 2; c++) EXPECT_EQ(knot.component_table[c].closed, 1);
}

TEST_F(TangleTest, RefinementAndJitterAfterTheCopy) {
    params.tgas = 1;
    // A small spacing makes the refinement after the copy insert beads, so the count rises above
    // the bare 12.
    set_parameter("tgvas", 0, 0.3);
    apply("1N");
    EXPECT_GT(knot.bead_count, 12);
    int refined = knot.bead_count;
    params.tgas = 0;
    apply("1N");
    // The positions are copied, because the next closure overwrites the knot's beads.
    std::vector<Vec3> exact(knot.bead_positions, knot.bead_positions + knot.bead_count);
    set_parameter("tgfuzz", 0, 0.05);
    apply("1N");
    ASSERT_EQ(knot.bead_count, static_cast<int>(exact.size()));
    double moved = 0;
    for (size_t k = 0; k < exact.size(); k++) moved = std::max(moved, std::fabs(exact[k].x - knot.bead_positions[k].x));
    // The jitter must move something, but no x coordinate by more than the amount set.
    EXPECT_GT(moved, 0.0);
    EXPECT_LE(moved, 0.05 + 1e-9);
    EXPECT_GT(refined, 12);
}

TEST_F(TangleTest, WindowModeReportsTheCopyAndTheStack) {
    tcalc_mode_active = 1;
    params.verbose = 4;
    CaptureOutput out;
    apply("0");
    // The id is read from the stack, as ids go on counting from the tests before.
    std::string id = std::to_string(tangle_stack.top->id);
    EXPECT_EQ(out.take(), "number of tangles = 1\n" + id + " (8 beads) --> NULL\nfirst_tangle = " + id +
                              ", last_tangle = " + id + "\n");
    // At the lower level the stack listing disappears and the report of the copy remains; outside
    // the window mode neither is printed.
    params.verbose = 1;
    apply(".");
    EXPECT_EQ(out.take(), "copied to Arena: 2 components, 8 beads\n");
    tcalc_mode_active = 0;
    apply("1N");
    EXPECT_EQ(out.take(), "");
}

}  // namespace
