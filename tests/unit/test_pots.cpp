// The pot joining: loops traced from lattice pots, in filament order and through the staged
// pot command, in a fixed order; the refusals and their texts on standard output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/knot.h"
#include "model/knot_arrays.h"
#include "model/pots.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "tests/scratch_folder.h"

namespace {

// Joins open arcs into one closed loop and checks the result bead by bead. Each test lays arcs
// into the global knot, takes them over as a Knot, runs a joining call with its output captured,
// then reads the global knot again: a successful joining leaves one closed component there, a
// refused one leaves the beads as they were. The global knot, the pot list and pot_debug are
// shared by the tests, so the knot is rebuilt for new arcs and the fixture clears the flag.
typedef std::vector<Vec3> Points;

// Replaces the current knot by open arcs and returns it as a Knot.
Knot arcs(const std::vector<Points>& list) {
    std::vector<TestComponent> comps;
    for (const Points& p : list) comps.push_back({p, false});
    build_test_knot(comps);
    Knot k;
    k.copyFromGlobalKnot();
    return k;
}

// Reads the global knot, not a Knot object, so it shows whatever was built or joined last.
// last_bead is inclusive.
Points beads_of(int c) {
    Points out;
    const ComponentRecord& r = knot.component_table[c];
    for (int i = r.first_bead; i <= r.last_bead; i++) out.push_back(knot.bead_positions[i]);
    return out;
}

// %g prints 4.0 as 4 and keeps six significant digits, so the expected loops can be written as
// short text. Three numbers of at most 13 characters each, with the punctuation, fit in the 64
// bytes.
std::string text_of(const Points& pts) {
    std::string s;
    for (const Vec3& p : pts) {
        char b[64];
        std::snprintf(b, sizeof b, "(%g,%g,%g)", p.x, p.y, p.z);
        s += b;
    }
    return s;
}

// Runs fn with standard output and the console captured; returns (stdout, console).
template <typename Fn>
std::pair<std::string, std::string> captured(Fn fn) {
    // Calls must not be nested: GoogleTest allows one capture of standard output at a time. The
    // two streams are kept apart because the refusals word their messages differently on each.
    CaptureOutput console;
    testing::internal::CaptureStdout();
    fn();
    std::string out = testing::internal::GetCapturedStdout();
    return {out, console.take()};
}

// The sides of a triangle whose corners 0, 1 and 2 are (0,0,0), (4,0,0) and (0,4,0); the digits in
// a name give the start and end corner. Neighbouring arcs repeat the shared corner exactly.
const Points kArc01 = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}};
const Points kArc12 = {{4, 0, 0}, {2, 2, 0}, {0, 4, 0}};
const Points kArc20 = {{0, 4, 0}, {0, 2, 0}, {0, 0, 0}};
// Each pot's point once, and no closing bead on the first: no bead twice, no edge of length zero.
const char* kTriangleLoop = "(0,0,0)(2,0,0)(4,0,0)(2,2,0)(0,4,0)(0,2,0)";

Points reversed(Points p) { return Points(p.rbegin(), p.rend()); }

struct PotTest : testing::Test {
    // join_filaments_in_order leaves pot_debug on. Without the reset, the tests that expect an
    // empty or exact standard output would depend on which test ran before them.
    void SetUp() override { pot_debug = false; }
    void TearDown() override { pot_debug = false; }
};

}  // namespace

// The loop starts at the first bead of the first arc listed and runs in that arc's direction; an
// arc that lies the other way is turned round. Ends that coincide are merged, so the triangle's 9
// beads become 6. Ends that merely share a pot are both kept: 4.4 and 3.6 both round to 4, yet
// both beads stay, and the off-lattice row keeps all 3 + 2 + 2 = 7.
TEST_F(PotTest, LatticePotsJoinArcsIntoOneLoopInCreationOrder) {
    struct Row {
        const char* what;
        std::vector<Points> arcs;
        const char* loop;
    } rows[] = {
        {"triangle", {kArc01, kArc12, kArc20}, kTriangleLoop},
        {"one arc reversed", {kArc01, reversed(kArc12), kArc20}, kTriangleLoop},
        {"listed in another order", {kArc12, kArc20, kArc01},
         "(4,0,0)(2,2,0)(0,4,0)(0,2,0)(0,0,0)(2,0,0)"},
        {"ends off the lattice", {{{0.3, -0.2, 0.1}, {2, 0, 0}, {4.4, 0, 0}}, {{3.6, 0.4, 0}, {0, 4, 0}}, {{0.2, 3.9, 0}, {-0.4, 0.3, 0}}},
         "(0.3,-0.2,0.1)(2,0,0)(4.4,0,0)(3.6,0.4,0)(0,4,0)(0.2,3.9,0)(-0.4,0.3,0)"},
        // A circle cut into two arcs: both arcs join the same two pots; each is traced once.
        {"two arcs", {{{0, 0, 0}, {2, 1, 0}, {4, 0, 0}}, {{4, 0, 0}, {2, -1, 0}, {0, 0, 0}}},
         "(0,0,0)(2,1,0)(4,0,0)(2,-1,0)"},
    };
    for (const Row& r : rows) {
        Knot k = arcs(r.arcs);
        int result = 0;
        auto out = captured([&] { result = join_filaments_by_pots(k); });
        EXPECT_EQ(result, 1) << r.what;
        EXPECT_EQ(out.first, "") << r.what;
        ASSERT_EQ(knot.component_count, 1) << r.what;
        EXPECT_NE(knot.component_table[0].closed, 0) << r.what;
        EXPECT_EQ(text_of(beads_of(0)), r.loop) << r.what;
        // A successful joining empties the pot list, so no pot is carried into the next row.
        EXPECT_TRUE(pot_list().empty()) << r.what;
        EXPECT_EQ(k.filaments[0].name, "c0");
    }
}

// A pot is named by its rounded coordinates: (2.6,-0.5,0.2) gives 3:-1:0 and (-2.5,1.5,-0.49)
// gives -3:2:0. The last one also shows that a small negative value is named 0, not -0.
TEST_F(PotTest, PotNamesRoundHalvesAwayFromZero) {
    struct Row {
        Vec3 start;
        const char* name;
    } rows[] = {
        {{2.6, -0.5, 0.2}, "3:-1:0"}, {{0.49, 0, 0}, "0:0:0"}, {{0.51, 0, 0}, "1:0:0"}, {{-2.5, 1.5, -0.49}, "-3:2:0"},
    };
    for (const Row& r : rows) {
        // One arc and a second far away: the joining is refused for bad sizes, leaving its pots.
        Knot k = arcs({{r.start, {10, 10, 10}}, {{20, 0, 0}, {30, 0, 0}}});
        captured([&] { EXPECT_EQ(join_filaments_by_pots(k), 0); });
        ASSERT_FALSE(pot_list().empty());
        EXPECT_EQ(pot_list().front().name, r.name);
        EXPECT_EQ(k.filaments[0].startPot, r.name);
    }
}

// Each pot must hold exactly two ends, from different filaments. Ends at 0.49 and 0.51 lie only
// 0.02 apart but round to 0 and 1, so each pot gets one end and the sizes are bad. In the last row
// two arcs of 2 beads share both ends, which leaves 4 - 2 = 2 beads, fewer than the 4 a loop
// needs.
TEST_F(PotTest, RefusalsLeaveTheKnotAndSayWhy) {
    struct Row {
        const char* what;
        std::vector<Points> arcs;
        bool close_first; // mark the first filament closed without closing it
        const char* out;
        const char* console;
    } rows[] = {
        {"three ends in one pot",
         {{{0, 0, 0}, {4, 0, 0}}, {{0, 0, 0}, {0, 4, 0}}, {{0, 0, 0}, {0, 0, 4}}},
         false,
         "bad sizes! 3 3  0:0:0\n0: c0\n1: c1\n2: c2\n",
         " *** bad sizes!!\n"},
        {"ends meeting across a half-integer", {{{0.49, 0, 0}, {0, 4, 0}}, {{0, 4, 0}, {0.51, 0, 0}}}, false,
         "bad sizes! 1 1  0:0:0\n0: c0\n", " *** bad sizes!!\n"},
        {"both ends in one pot", {{{0, 0, 0}, {1, 1, 0}, {0.1, 0.1, 0}}, kArc01}, false,
         "\n\n *** endpoints in same pot!\n", " *** endpoints in same pot\n"},
        {"a closed filament", {kArc01, kArc12, kArc20}, true, "", " *** not expecting any closed components!\n"},
        {"one filament", {kArc01}, false, "", ""},
        {"too few points", {{{0, 0, 0}, {4, 0, 0}}, {{4, 0, 0}, {0, 0, 0}}}, false,
         "\n\nnot enough points!!\n\n*** less than 4 beads\n",
         " *** less than 4 beads\n"},
    };
    for (const Row& r : rows) {
        Knot k = arcs(r.arcs);
        if (r.close_first) k.filaments[0].closed = 1;
        int beads = knot.bead_count;
        // Starts at 1, so the 0 expected below can only come from the call.
        int result = 1;
        auto out = captured([&] { result = join_filaments_by_pots(k); });
        EXPECT_EQ(result, 0) << r.what;
        EXPECT_EQ(out.first, r.out) << r.what;
        EXPECT_EQ(out.second, r.console) << r.what;
        EXPECT_EQ(knot.bead_count, beads) << r.what;
        EXPECT_EQ(knot.component_count, static_cast<int>(r.arcs.size())) << r.what;
    }
}

// Unlike the lattice joining, which returns 0 for one filament, this one closes a single filament
// on itself. Pots follow from the place in the list, so distant ends are joined as readily as near
// ones.
TEST_F(PotTest, InOrderJoinsEveryFilamentIntoOneLoop) {
    // One open filament: pots "0" and "0", one pot holding both ends.
    Knot one = arcs({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0.5, 0}}});
    int result = 0;
    auto out = captured([&] { result = join_filaments_in_order(one); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text_of(beads_of(0)), "(0,0,0)(1,0,0)(1,1,0)(0,1,0)(0,0.5,0)");
    EXPECT_NE(knot.component_table[0].closed, 0);
    EXPECT_EQ(out.first.find("creating pot 0\n"), 0u);
    // The search from position 1 skips the match at the start, so a second creation of pot 0 would
    // be found.
    EXPECT_EQ(out.first.find("creating pot 0\n", 1), std::string::npos);
    EXPECT_TRUE(pot_debug);

    // Filaments in list order, whatever their geometry.
    Knot three = arcs({{{0, 0, 0}, {1, 0, 0}}, {{5, 5, 5}, {6, 5, 5}, {6, 6, 5}}, {{9, 0, 0}, {9, 1, 0}}});
    captured([&] { EXPECT_EQ(join_filaments_in_order(three), 1); });
    EXPECT_EQ(text_of(beads_of(0)), "(0,0,0)(1,0,0)(5,5,5)(6,5,5)(6,6,5)(9,0,0)(9,1,0)");
    // A closed one has no ends: joining it would merge a link's components. Nothing changes.
    three.filaments[1].close();
    out = captured([&] { EXPECT_EQ(join_filaments_in_order(three), 0); });
    EXPECT_EQ(out.second, " *** not expecting any closed components!\n");
    // The beads are still the loop from the joining before, since the refused call wrote nothing
    // to the global knot.
    EXPECT_EQ(text_of(beads_of(0)), "(0,0,0)(1,0,0)(5,5,5)(6,5,5)(6,6,5)(9,0,0)(9,1,0)");

    // Four beads make the smallest loop; three are not enough.
    Knot square = arcs({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
    captured([&] { EXPECT_EQ(join_filaments_in_order(square), 1); });
    EXPECT_EQ(text_of(beads_of(0)), "(0,0,0)(1,0,0)(1,1,0)(0,1,0)");
    Knot small = arcs({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}});
    const int beads = knot.bead_count;
    out = captured([&] { EXPECT_EQ(join_filaments_in_order(small), 0); });
    // Searched for rather than compared whole, because this joining also prints its trace to
    // standard output.
    EXPECT_NE(out.first.find("*** less than 4 beads\n"), std::string::npos);
    EXPECT_EQ(out.second, " *** less than 4 beads\n");
    EXPECT_EQ(knot.bead_count, beads);
}

TEST_F(PotTest, StagedJoiningThroughNamedPots) {
    Knot a = arcs({{{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}});
    // Building b replaces the global knot, but a keeps its own beads and can still be added below.
    // The arcs share both ends, so 3 + 3 - 2 = 4 beads remain, just enough for a loop.
    Knot b = arcs({{{3, 3, 0}, {0, 3, 0}, {0, 0, 0}}});
    int result = 0;
    auto out = captured([&] {
        potInit();
        potAdd(a, "a", "b");
        potAdd(b, "b", "a");
        result = potFinish();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text_of(beads_of(0)), "(0,0,0)(3,0,0)(3,3,0)(0,3,0)");
    const std::string& t = out.first;
    EXPECT_EQ(t.find("potInit\npotAdd a b\ncreating pot a\ncreating pot b\npotAdd b a\npotFinish\n"), 0u);
    // The match stops at F, leaving the rest of the filament's name open.
    EXPECT_NE(t.find("pot a: start of F"), std::string::npos);
    EXPECT_NE(t.find("starting with pot a\n"), std::string::npos);
    EXPECT_NE(t.find("component 0, arc 1, moving from a to b, 0\n"), std::string::npos);
    EXPECT_NE(t.find("component 0, arc 2, moving from b to a, 0\n"), std::string::npos);
    EXPECT_NE(t.find("adding filament F"), std::string::npos);
    EXPECT_NE(t.find("2 pots before\ndeleting: a  b  \n0 pots after\n0 pots:\n\n"), std::string::npos);

    // Finishing without additions traces nothing and makes too few beads.
    out = captured([&] {
        pot_stage(0);
        EXPECT_EQ(potFinish(), 0);
    });
    EXPECT_EQ(out.second, " *** less than 4 beads\n");
    EXPECT_EQ(pot_stage(7), 1);
}

// pot_check only requests the dump; the next joining writes it and clears the request.
TEST_F(PotTest, CheckingThePotsWritesTheDumpOnce) {
    std::string dir_pattern = scratch_base() + "/qx_pots_XXXXXX";
    char* dir = &dir_pattern[0];
    ASSERT_NE(mkdtemp(dir), nullptr);
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The dump goes to fixed names in the current folder, so the test moves into a scratch folder
    // of its own.
    ASSERT_EQ(chdir(dir), 0);
    Knot k = arcs({kArc01, kArc12, kArc20});
    auto out = captured([&] {
        pot_check();
        EXPECT_EQ(join_filaments_by_pots(k), 1);
    });
    EXPECT_EQ(out.first, "\n\n *** Riduro is checking the pots\n");
    std::ifstream dump("_tmp.txt");
    std::stringstream text;
    text << dump.rdbuf();
    // Pots in creation order (0:0:0, 4:0:0, 0:4:0), each with its two filaments.
    const std::string a = "0.000000 0.000000 0.000000\n2.000000 0.000000 0.000000\n4.000000 0.000000 0.000000\n\n";
    const std::string b = "4.000000 0.000000 0.000000\n2.000000 2.000000 0.000000\n0.000000 4.000000 0.000000\n\n";
    const std::string c = "0.000000 4.000000 0.000000\n0.000000 2.000000 0.000000\n0.000000 0.000000 0.000000\n\n";
    // Every arc appears twice, once for each pot it ends in: 0:0:0 holds a and c, 4:0:0 holds a
    // and b, 0:4:0 holds b and c.
    EXPECT_EQ(text.str(), a + c + a + b + b + c);
    std::ifstream script("_tmp.qxs");
    EXPECT_TRUE(script.good());
    // The script file exists but is empty.
    EXPECT_EQ(script.peek(), EOF);
    EXPECT_FALSE(pot_dump_requested);
    std::remove("_tmp.txt");
    std::remove("_tmp.qxs");
    // Step out before the folder is removed, or later tests would run in a folder that is gone;
    // rmdir also needs it empty.
    ASSERT_EQ(chdir(old), 0);
    rmdir(dir);
}
