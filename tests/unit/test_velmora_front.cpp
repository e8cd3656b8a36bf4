// The Velmora tool's front end: parameter validity, the solution buttons, stepping, the random
// pair and the display's text rows and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/files.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "model/tangle_holders.h"
#include "output_capture.h"
#include "tangles/tangle_stack.h"
#include "velmora/velmora_state.h"

namespace {

// TearDown puts back the whole tool state and the graphics switch, so tests may overwrite any
// field of velmora_state. The bead, component and tangle holder arrays are not restored; they stay
// at the size SetUp gave them.
struct VelmoraFront : ::testing::Test {
    VelmoraState saved;
    int saved_graphics = graphics_enabled;
    // Headless, as this program runs: the solution scripts' view strings would otherwise ask an
    // uninitialised GLUT for font widths.
    void SetUp() override {
        if (!command_exists("tsolver")) register_all_commands();
        // What start-up reserves and finds: the tool's first-use script and the templates its
        // views are built on need them, whichever test runs the tool first.
        if (knot.bead_capacity < 20000) allocate_beads(20000, 1);
        // Each reservation is made only when the present one is too small, so a larger one from an
        // earlier test is kept.
        if (knot.component_capacity < 100) allocate_components(1022, 1);
        if (tangle_holder_capacity < 102) allocate_tangle_holders(102);
        find_Quixoran_home();
        saved = velmora_state;
        velmora_state.legacy = 0;
        graphics_enabled = 0;
    }
    void TearDown() override {
        velmora_state = saved;
        graphics_enabled = saved_graphics;
    }
};

TEST_F(VelmoraFront, ParametersMustBeCoprimePairs) {
    // Each pair is judged by its own common divisor: 2/4 and 6/4 share 2 and fail, while signs do
    // not matter and 0/1 and 1/0 pass. One bad pair is enough to make the whole set invalid.
    struct Row {
        int A, B, Z, V, valid;
    } rows[] = {{2, 4, 3, 1, 0}, {0, 1, 3, 1, 1}, {1, 1, 6, 4, 0}, {-3, 1, 5, -2, 1}, {1, 0, 3, 1, 1}};
    for (const Row& r : rows) {
        velmora_state.A = r.A, velmora_state.B = r.B, velmora_state.Z = r.Z, velmora_state.V = r.V;
        // Starts at a nonzero solution number so that the return to 0 is visible, for valid and
        // invalid rows alike.
        velmora_state.N = 3;
        velmora_parameters_changed();
        EXPECT_EQ(velmora_state.parameters_valid, r.valid) << r.A << "/" << r.B << " " << r.Z << "/" << r.V;
        EXPECT_EQ(velmora_state.solve_enabled, r.valid);
        EXPECT_EQ(velmora_state.N, 0);
    }
}

TEST_F(VelmoraFront, InvalidPairsSolveNothingAndHideTheButtons) {
    CaptureOutput out;
    // All buttons are shown beforehand, otherwise finding them hidden would prove nothing.
    for (bool& b : velmora_state.button_shown) b = true;
    execute_command_line("tsolver 2 4 3 1");
    EXPECT_EQ(velmora_state.parameters_valid, 0);
    for (bool b : velmora_state.button_shown) EXPECT_FALSE(b);
    // Repeating the last problem after a refused one must not start a solution either; the
    // captured text of both commands is searched for the "tsolver new" line.
    execute_command_line("tsolver last");
    EXPECT_EQ(out.take().find("tsolver new"), std::string::npos);
}

TEST_F(VelmoraFront, SteppingWrapsAroundTheSolutions) {
    CaptureOutput out;
    velmora_state.edition = 2; // Velmora-R: several solutions of the general equation
    execute_command_line("tsolver 1 1 3 1");
    int count = velmora_state.solution_count;
    // With a single solution, count - 1 would be 0 and the wrap could not be told from standing
    // still.
    ASSERT_GT(count, 1);
    EXPECT_EQ(velmora_state.N, 0);
    // Code 1 steps back and code 0 forward: from 0 the first lands on count - 1, and the second
    // wraps round to 0 again.
    step_solution(1);
    EXPECT_EQ(velmora_state.N, count - 1);
    step_solution(0);
    EXPECT_EQ(velmora_state.N, 0);
    // Codes 2 and 3 raise and lower i, so two up and one down leave 1. Code 5 lowers j, which may
    // go below zero.
    step_solution(2);
    step_solution(2);
    step_solution(3);
    EXPECT_EQ(velmora_state.i, 1);
    step_solution(5);
    EXPECT_EQ(velmora_state.j, -1);
    step_solution(7);
    EXPECT_EQ(velmora_state.N, 0);
    // With no solutions there is no range to wrap in, and a step must leave N at 0.
    velmora_state.solution_count = 0;
    step_solution(0);
    EXPECT_EQ(velmora_state.N, 0);
}

TEST_F(VelmoraFront, FreeParameterButtonsFollowTheCount) {
    velmora_state.free_count = 1;
    // The first free letter labels buttons 2 and 3, the second 4 and 5. With a count of 1 the
    // second letter is not used and its pair stays hidden.
    velmora_state.free_letters[0] = 'h', velmora_state.free_letters[1] = '?';
    set_free_parameter_buttons();
    EXPECT_STREQ(velmora_state.button_labels[2], "incr h");
    EXPECT_STREQ(velmora_state.button_labels[3], "decr h");
    EXPECT_TRUE(velmora_state.button_shown[2]);
    EXPECT_FALSE(velmora_state.button_shown[4]);
    EXPECT_FALSE(velmora_state.button_shown[5]);
    velmora_state.free_count = 2;
    velmora_state.free_letters[0] = 'i', velmora_state.free_letters[1] = 'k';
    set_free_parameter_buttons();
    EXPECT_STREQ(velmora_state.button_labels[4], "incr k");
    EXPECT_TRUE(velmora_state.button_shown[5]);
    CaptureOutput out;
    // A count of 3 has no buttons to go with it: the call prints a message and leaves the labels
    // of the previous call, hence "incr k" again below.
    velmora_state.free_count = 3;
    set_free_parameter_buttons();
    EXPECT_NE(out.take().find("Bad value of 3 for num free params."), std::string::npos);
    EXPECT_STREQ(velmora_state.button_labels[4], "incr k");
}

TEST_F(VelmoraFront, RandomPairsStayWithinFiveAndDoNotSolve) {
    bool seen_zero = false, seen_negative = false;
    velmora_state.solution_count = 0;
    // The flags gather over all 400 pairs, 1600 numbers in all, because a single pair need not
    // contain a zero or a negative number.
    for (int k = 0; k < 400; k++) {
        random_knot_pair();
        for (int v : {velmora_state.A, velmora_state.B, velmora_state.Z, velmora_state.V}) {
            EXPECT_GE(v, -5);
            EXPECT_LE(v, 5);
            seen_zero |= v == 0;
            seen_negative |= v < 0;
        }
        EXPECT_EQ(velmora_state.N, 0);
    }
    EXPECT_TRUE(seen_zero);
    EXPECT_TRUE(seen_negative);
}

TEST_F(VelmoraFront, TextRowsFollowTheEquationGroups) {
    CaptureOutput out;
    execute_command_line("tsolver new 2 1 h ?");
    execute_command_line("tsolver title one");
    execute_command_line("tsolver title two");
    // Each title moves the row down by 20, from -20 after a new problem to -60 after two titles.
    EXPECT_EQ(velmora_state.title_row, -60);
    EXPECT_EQ(velmora_state.label_number, 2);
    // The equation index picks the row that an annotation advances: 1 the middle one, 2 the bottom
    // one. The label number runs on through all groups, so two titles and two annotations give 4.
    velmora_state.equation_index = 1;
    execute_command_line("tsolver annote three");
    EXPECT_EQ(velmora_state.middle_row, 40);
    velmora_state.equation_index = 2;
    execute_command_line("tsolver a four");
    EXPECT_EQ(velmora_state.bottom_row, 40);
    EXPECT_EQ(velmora_state.label_number, 4);
    // Too few parameters bring a refusal, yet the title row and the label number are still set
    // back to their starting values.
    execute_command_line("tsolver new 1");
    EXPECT_NE(out.take().find("Needs four parameters."), std::string::npos);
    EXPECT_EQ(velmora_state.title_row, -20);
    EXPECT_EQ(velmora_state.label_number, 0);
}

TEST_F(VelmoraFront, TheDynaHintComesWithTheFirstFourGetsOnly) {
    CaptureOutput out;
    execute_command_line("tsolver 1 1 3 1");
    velmora_state.get_count = 0;
    int hints = 0;
    for (const char* view : {"UL", "ur", "Ll", "lr", "ul", "ur"}) {
        // Drops earlier output so that the search below sees the text of this one get and each
        // hint is counted once.
        out.take();
        execute_command_line((std::string("tsolver get ") + view).c_str());
        hints += out.take().find("`Dyna' panel") != std::string::npos;
    }
    EXPECT_EQ(hints, 4);
    // The count goes on past the fourth get, although no further hint is printed.
    EXPECT_EQ(velmora_state.get_count, 6);
}

// Each view is the knot of its own string: tangles the user's calculator left on the stack were
// taken up by the first view's operators, which then showed another knot (and emptied the stack).
TEST_F(VelmoraFront, ViewsAreBuiltFromTheirOwnStringsWhateverTheStackHolds) {
    CaptureOutput out;
    // Copies the four stored views into vectors of their own, since the next solve stores new
    // views under the same names. A view that is not stored becomes an empty vector, which the
    // check on the first run catches.
    auto views = [] {
        std::vector<std::vector<Vec3>> v;
        for (const char* name : {".ul", ".ur", ".ll", ".lr"}) {
            auto points = stored_bead_positions(name);
            v.emplace_back(points ? points->begin() : nullptr, points ? points->end() : nullptr);
        }
        return v;
    };
    // The reference views are built with an empty stack, so no leftover tangle can have a part in
    // them.
    while (pop_tangle()) {
    }
    execute_command_line("tsolver 1 1 21 8");
    const auto alone = views();
    for (const auto& v : alone) ASSERT_FALSE(v.empty()) << out.take();
    for (const char* left : {"tangle ,XXX", "tangle ,1"}) {  // no closure: the tangles stay
        execute_command_line(left);
        const int count = tangle_stack.count;
        // Makes sure something really was left on the stack; with an empty one the comparison
        // would pass without testing anything.
        ASSERT_GT(count, 0) << left;
        execute_command_line("tsolver 1 1 21 8");
        const auto after = views();
        for (size_t k = 0; k < alone.size(); k++) {
            // Sizes must agree before the byte comparison, which reads as many points from both
            // vectors.
            ASSERT_EQ(after[k].size(), alone[k].size()) << left << " view " << k;
            EXPECT_EQ(std::memcmp(after[k].data(), alone[k].data(), alone[k].size() * sizeof(Vec3)), 0) << left;
        }
        EXPECT_EQ(tangle_stack.count, count) << left;  // the user's tangles are still there
    }
    // TearDown does not touch the tangle stack, so the leftovers are removed here before another
    // test runs.
    while (pop_tangle()) {
    }
}

} // namespace
