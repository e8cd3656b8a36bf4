// The component commands that change records rather than beads: the tube settings spread over
// the components, hiding by index list, naming, duplicating with the whole record, and index
// lists that name components the knot does not have.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "model/knot_flags.h"
#include "model/component_naming.h"
#include "model/bead_range.h"
#include "model/knot_arrays.h"
#include "render/colour/component_style.h"
#include "mesh/tube_settings.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "tests/unit/restore_globals.h"

namespace {

// Runs command lines, and a few direct calls, against a fresh knot of five components and then
// reads the global knot, its component records and the params to see what changed. Each test
// starts from the same layout, because SetUp resets the parameters and rebuilds the knot, and the
// tests rely on its bead numbers. Refused input matters as much as accepted input here: the tests
// check the text that was printed and that the records still hold their earlier values. The
// commands share global flags, so the fixture restores two of them after each test.
class ComponentCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The command table outlives a single test, so registration runs only while a known
        // command is still absent.
        if (!command_exists("cyl-rad")) register_all_commands();
        set_default_parameters();
        std::vector<TestComponent> comps;
        for (int c = 0; c < 5; c++) {
            TestComponent t;
            t.closed = c % 2 == 1;
            // Component c gets 3 + c beads at y = 10c, so the five hold 3, 4, 5, 6 and 7 beads, 25
            // in all, and start at beads 0, 3, 7, 12 and 18. Bead numbers written out in the tests
            // rest on this.
            for (int i = 0; i < 3 + c; i++) t.points.push_back(Vec3{static_cast<double>(i), 10.0 * c, 0});
            comps.push_back(t);
        }
        build_test_knot(comps);
        for (int c = 0; c < 5; c++) knot.component_table[c].attributes = 0;
    }
    std::string run(const char* line) { return run_captured(line); }
    // The tube commands switch these on; the drawing tests after these expect them off.
    RestoreGlobals<int, int> keep{per_component_tube_resolution, multi_valued_cylinders};
};

}  // namespace

TEST_F(ComponentCommands, TubeSettingsSpreadOverTheComponents) {
    // Radii beyond the largest single-precision number in size (what a knot file keeps) are
    // refused whole, by mcyl too; negative ones (a tube inside out) are taken.
    struct Case {
        const char* line;
        // Expected radii of the five components after the line. The cases run in order on one
        // knot, so a refused line lists what the previous accepted one left.
        double values[5];
        bool taken;
    } cases[] = {
        {"cyl-rad 0.5 0.2", {0.5, 0.2, 0.5, 0.2, 0.5}, true},
        {"cyl-rad 0.3", {0.3, 0.3, 0.3, 0.3, 0.3}, true},
        {"cyl-rad 1 2 3", {1, 2, 3, 1, 2}, true},
        {"cyl-rad 0.5 1e200", {1, 2, 3, 1, 2}, false},
        {"mcyl all 1e308", {1, 2, 3, 1, 2}, false},
        {"mcyl 1 -1e39", {1, 2, 3, 1, 2}, false},
        {"mcyl all -3e38", {-3e38, -3e38, -3e38, -3e38, -3e38}, true},
        {"mcyl 1 3 2", {-3e38, 2, 2, 2, -3e38}, true},
        {"cyl-rad -5", {-5, -5, -5, -5, -5}, true},
    };
    for (const Case& c : cases) {
        // Cleared before each line, so that a 1 afterwards can only come from this line and a
        // refused one must leave it at 0.
        multi_valued_cylinders = 0;
        const std::string out = run(c.line);
        for (int k = 0; k < 5; k++) EXPECT_EQ(knot.component_table[k].cylinder_radius, c.values[k]) << c.line;
        EXPECT_EQ(multi_valued_cylinders, c.taken ? 1 : 0) << c.line;
        EXPECT_EQ(out.find("cannot be beyond") != std::string::npos, !c.taken) << c.line << ": " << out;
    }
    std::strcpy(knot.component_table[3].name, "ring");
    run("cyl-rad ring 0.7");
    run("cyl-rad ring 1e39");
    // The refused 1e39 leaves the 0.7 set just before, and component 2 keeps its -5 because a name
    // addresses only its own component.
    EXPECT_EQ(knot.component_table[3].cylinder_radius, 0.7);
    EXPECT_EQ(knot.component_table[2].cylinder_radius, -5);
    params.itw = 0;
    // Two values alternate over the components as the radii do, and giving a twist also switches
    // itw on.
    run("twist 0.25 -0.25");
    EXPECT_EQ(knot.component_table[0].twist, 0.25);
    EXPECT_EQ(knot.component_table[1].twist, -0.25);
    EXPECT_EQ(params.itw, 1);
}

TEST_F(ComponentCommands, TubeResolutionIsClampedToTheRendererLimits) {
    per_component_tube_resolution = 0;
    run("ncur 100");
    // Values outside the range are pulled to the nearest limit instead of being refused: ncur
    // stays within 1 to 60 and nseg within 2 to 40.
    for (int k = 0; k < 5; k++) EXPECT_EQ(knot.component_table[k].ncur, 60);
    run("nseg 1 50");
    EXPECT_EQ(knot.component_table[0].nseg, 2);
    EXPECT_EQ(knot.component_table[1].nseg, 40);
    run("ncur 0 7");
    EXPECT_EQ(knot.component_table[0].ncur, 1);
    EXPECT_EQ(knot.component_table[1].ncur, 7);
    EXPECT_EQ(per_component_tube_resolution, 1);
}

TEST_F(ComponentCommands, HidingByIndexListSetsTheWholeAttributeWord) {
    // A bit set beforehand shows that hiding assigns the word instead of adding to it: component 1
    // ends at exactly 2, with the selection gone.
    knot.component_table[1].attributes = kComponentSelected;
    EXPECT_EQ(run("hide 1,3-4"), "1 3 4 \n");
    const unsigned expected[] = {0, 2, 0, 2, 2};
    for (int k = 0; k < 5; k++) EXPECT_EQ(knot.component_table[k].attributes, expected[k]) << k;
    // One index out of range refuses the whole list, so component 3 stays hidden although 0-9
    // covers it.
    EXPECT_EQ(run("unhide 0-9"), "no component with index 9\n");
    EXPECT_EQ(knot.component_table[3].attributes, 2u);
    run("hide toggle");
    EXPECT_EQ(knot.component_table[0].attributes, 2u);
    EXPECT_EQ(knot.component_table[1].attributes, 0u);
}

TEST_F(ComponentCommands, IndexListsBeyondTheKnotChangeNothing) {
    // Each list mixes valid indexes with one or more past 4. Component 4 starts open, so a partly
    // applied "close 4,5" would show in its closed flag.
    for (const char* line : {"delete 0,9", "keep 2-7", "close 4,5"}) {
        run(line);
        EXPECT_EQ(knot.component_count, 5) << line;
        EXPECT_EQ(knot.bead_count, 25) << line;
        EXPECT_EQ(knot.component_table[4].closed, 0) << line;
    }
}

TEST_F(ComponentCommands, AutomaticNamesAndTheirRefusals) {
    CaptureOutput out;
    name_knot_or_component("auto", "", 2);
    // An empty pattern gives the bare index as the name, and a name made of digits is refused
    // before component 0 is changed.
    EXPECT_EQ(out.take(), " *** name `0' is not alphabetic, please choose another name\n");
    EXPECT_STREQ(knot.component_table[0].name, "");
    name_knot_or_component("auto", "long_component_name_%d", 2);
    EXPECT_STREQ(knot.component_table[3].name, "long_component_name_3");
    EXPECT_STREQ(knot.component_table[0].name, "long_component_name_0");
    // The star would make the conversion take a second integer, so the pattern is refused.
    name_knot_or_component("auto", "a%*d", 2);
    EXPECT_NE(out.take().find("must hold one integer conversion"), std::string::npos);
    name_knot_or_component("auto", "c%%%d", 2);
    // A doubled percent sign is literal and does not count as a conversion, so component 2 becomes
    // c%2.
    EXPECT_STREQ(knot.component_table[2].name, "c%2");
    // Deleting everything clears every name through the reset.
    run("delete all");
    // Slot 0 held c%0 before the deletion; the new knot uses that slot again.
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}}, false}});
    EXPECT_STREQ(knot.component_table[0].name, "");
}

TEST_F(ComponentCommands, DuplicateCopiesTheWholeRecordShifted) {
    knot.component_table[1].cylinder_radius = 0.33;
    std::strcpy(knot.component_table[1].name, "ring");
    // Beads 3 to 6 are those of component 1.
    for (int b = 3; b < 7; b++) knot.bead_masses[b] = 0.5;
    params.dofy = 2;
    run("duplicate ring");
    ASSERT_EQ(knot.component_count, 6);
    const ComponentRecord& copy = knot.component_table[5];
    // The copy goes after the 25 existing beads, so old bead 4 becomes bead 26: its y is 10 + dofy
    // = 12 and its mass comes along.
    EXPECT_EQ(copy.first_bead, 25);
    EXPECT_EQ(copy.last_bead, 28);
    EXPECT_EQ(copy.closed, 1);
    EXPECT_EQ(copy.cylinder_radius, 0.33);
    EXPECT_STREQ(copy.name, "ring");
    EXPECT_EQ(knot.bead_positions[26].y, 12.0);
    EXPECT_EQ(knot.bead_masses[26], 0.5);
    // The links are rebuilt for the new numbers, with the last bead leading back to the copy's own
    // first.
    EXPECT_EQ(knot.next_bead[28], 25);
    run("duplicate all");
    // The earlier copy is duplicated too: 6 components become 12.
    EXPECT_EQ(knot.component_count, 12);
}

TEST_F(ComponentCommands, BeadRangesCountFromEitherEndAndNeverWrap) {
    // Component 2 holds beads 7..11 at x = 0..4.
    struct Case {
        // Positions count from 1 at the front and from -1 at the back. In five beads -2 is the
        // fourth, so 2 to -2 gives x = 1, 2, 3; a start behind the end walks backwards.
        int c, from, to;
        std::vector<double> xs;
        const char* message;
    } cases[] = {
        {2, 1, 5, {0, 1, 2, 3, 4}, ""},
        {2, -1, 1, {4, 3, 2, 1, 0}, ""},
        {2, 2, -2, {1, 2, 3}, ""},
        {2, -3, -3, {2}, ""},
        {2, 0, 3, {}, " *** bad index of 0, must be in [1, 5] or [-1, -5]\n"},
        {2, 1, -6, {}, " *** bad index of -6, must be in [1, 5] or [-1, -5]\n"},
        {7, 1, 1, {}, " *** no component with index 7\n"},
    };
    for (const Case& c : cases) {
        CaptureOutput out;
        EXPECT_EQ(resolve_bead_range(c.c, c.from, c.to), c.xs.empty() ? 0 : 1);
        EXPECT_EQ(out.take(), c.message);
        std::vector<double> got;
        Vec3 p;
        while (got.size() < 10 && next_iterated_bead_position(&p)) got.push_back(p.x);
        EXPECT_EQ(got, c.xs) << c.c << " " << c.from << " " << c.to;
    }
    // A bad component ends a walk in progress.
    Vec3 p;
    // Three beads are pending here, so the 0 below comes from the failed call and not from a walk
    // that had run out.
    ASSERT_EQ(resolve_bead_range(0, 1, 3), 1);
    CaptureOutput out;
    resolve_bead_range(-1, 1, 1);
    EXPECT_EQ(next_iterated_bead_position(&p), 0);
}
