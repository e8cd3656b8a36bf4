// The main, dynamics and surface pages and the user buttons without windows: the drawing-style
// rules, the button ids' actions, the max-dr check, the component rows' order and bindings, the
// button command's layout and panel language, and the zoo grid's cell geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "dynamics/relax.h"
#include "knot_fixture.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "output_capture.h"
#include "mesh/tube_settings.h"
#include "ui/pages/main_pages.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_window.h"
#include "ui/pages/surface_page.h"
#include "ui/panel/user_buttons.h"
#include "ui/windows/windows.h"
#include "ui/pages/zoo_grid.h"

namespace {
using relax_test::build_test_knot;
using relax_test::ring;

// Every test works on process-wide state: the panel object list, the page flags, the knot, the
// parameters. SetUp therefore empties the panel side before each test, while a test that changes a
// parameter, the drawing mode or the collision mode saves the old value and puts it back itself.
class PanelPages : public ::testing::Test {
protected:
    void SetUp() override {
        // The command table outlives a single test, so one known name is looked up first and
        // registration happens only when it is absent.
        if (!command_exists("button")) register_all_commands();
        discard_all_panel_objects();
        reset_panel_window_state();
        reset_panel_page_flags();
        reset_main_pages();
        reset_surface_page();
        reset_user_buttons();
        // The component rows must follow the table when it moves. Without this hook they would
        // keep the records they were bound to when the page was built.
        knot_events.components_moved.join(update_component_panel);
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        // No window is opened, so the panel's extents are set by hand: 160 wide and about 308.4
        // high. The expected positions below, such as the right edge of "exit" and the four column
        // starts, depend on the 160.
        WindowRecord& p = window_table[PANEL_WINDOW];
        p.extent_min_x = p.extent_min_y = 0;
        p.extent_max_x = 160;
        p.extent_max_y = 825 * 160.0 / 428;
    }
    // Runs even when a failed ASSERT leaves the test body early, so the graphics flag and
    // file_command_mode do not leak into the next test.
    void TearDown() override {
        discard_all_panel_objects();
        reset_panel_window_state();
        reset_panel_page_flags();
        reset_surface_page();
        reset_user_buttons();
        graphics_enabled = saved_graphics;
        file_command_mode = 0;
    }
    // Compares the label as stored in the object, after any blank sign has been replaced, and
    // returns the first match in list order or null.
    static PanelObject* find_button(const char* label) {
        for (PanelObject* o = panel_object_list.first; o; o = o->next)
            if (o->type == PANEL_BUTTON && o->button()->label == label) return o;
        return nullptr;
    }
    // The result keeps list order, and DynamicsBlockIsMadeTwice relies on that when it tells its
    // two blocks apart by index.
    static std::vector<PanelObject*> buttons_with_callback(void (*cb)(int)) {
        std::vector<PanelObject*> out;
        for (PanelObject* o = panel_object_list.first; o; o = o->next)
            if (o->type == PANEL_BUTTON && o->button()->callback == cb) out.push_back(o);
        return out;
    }
    int saved_graphics = 0;
};

TEST_F(PanelPages, DrawingStyleBoxesKeepOneTubeStyleAndBeadsOrPoints) {
    // A positive clicked_bit is a box being switched on, a negative one a box being switched off.
    struct Case {
        int old_mode, clicked_bit, expected;
    } cases[] = {
        {0x01 | 0x10, 0x08, 0x08 | 0x10},  // lines while smooth tubes: only lines, beads kept
        {0x02 | 0x20, 0x10, 0x02 | 0x10},  // beads while points: points off
        {0x02 | 0x10, 0x20, 0x02 | 0x20},  // points while beads: beads off
        {0x08, 0x02, 0x02},                // cylinders clear smooth, Vcylinders and lines
        {0x06 | 0x40, 0x01, 0x01 | 0x40},  // smooth clears the other three, forces stay
        {0x09, 0x04, 0x04},                // Vcylinders clear smooth, cylinders and lines
        {0x03, -0x02, 0x01},               // a box switched off changes nothing else
    };
    for (const Case& c : cases) {
        // Builds the mode as the check box leaves it, before any rule is applied. For 0x11 with
        // 0x08 clicked that is 0x19, which the handler must cut to 0x18. For 0x03 with -0x02 it is
        // already 0x01 and must stay so.
        int mode = c.clicked_bit > 0 ? c.old_mode | c.clicked_bit : c.old_mode & ~-c.clicked_bit;
        // The handler gets the mode from before the click as well, because the new value alone
        // does not tell which of two conflicting bits was just set.
        drawing_mode_toggled(c.old_mode, &mode);
        EXPECT_EQ(mode, c.expected) << std::hex << c.old_mode << " + " << c.clicked_bit;
    }
}

TEST_F(PanelPages, BeadsAndSmoothTubesButtonsKeepTheOtherBits) {
    int saved = knot_drawing_mode;
    // Starts with both bits button 101 has to drop, 0x1 and 0x20, plus others it must leave alone.
    // Unlike the check boxes, these buttons keep 0x4 and 0x8 even though a tube style is being
    // set.
    knot_drawing_mode = 0x4 | 0x8 | 0x40 | 0x80 | 0x4000 | 0x1 | 0x20;
    panel_button_pressed(101);
    EXPECT_EQ(knot_drawing_mode, 0x4 | 0x8 | 0x40 | 0x80 | 0x4000 | 0x12);
    panel_button_pressed(102);
    EXPECT_EQ(knot_drawing_mode, 0x4 | 0x8 | 0x40 | 0x80 | 0x4000 | 0x1);
    knot_drawing_mode = saved;
}

TEST_F(PanelPages, TorusButtonPagesThroughTheListAndStartsAgainAfterAnotherButton) {
    CaptureOutput out;
    panel_button_pressed(31);
    // take() also empties the capture, so each later check sees only the text of the press just
    // before it.
    std::string t = out.take();
    EXPECT_NE(t.find("First 64 torus knots in order of crossing number.\n"), std::string::npos);
    EXPECT_NE(t.find("Click button again to get next 64 torus knots.\n"), std::string::npos);
    panel_button_pressed(31);
    EXPECT_NE(out.take().find("Torus knots #65 to #128 in order of crossing number.\n"), std::string::npos);
    panel_button_pressed(31);
    EXPECT_NE(out.take().find("Torus knots #129 to #192 in order of crossing number.\n"), std::string::npos);
    // Any other button breaks the run. Without this press the next page would begin at #193; with
    // it the list is back at 1.
    panel_button_pressed(32);
    EXPECT_NE(out.take().find("A random selection of torus knots and links.\n"), std::string::npos);
    panel_button_pressed(31);
    EXPECT_EQ(torus_zoo_start, 1);
    EXPECT_EQ(last_button_id, 31);
}

TEST_F(PanelPages, PromptFollowsButtonsOutsideTheQuietList) {
    CaptureOutput out;
    int saved = knot_drawing_mode;
    panel_button_pressed(102);
    // Only the prompt is ruled out here; button 102 may print other text.
    EXPECT_EQ(out.take().find(prompt), std::string::npos);
    panel_button_pressed(999);  // not in the table: nothing but the prompt
    EXPECT_EQ(out.take(), prompt);
    knot_drawing_mode = saved;
}

TEST_F(PanelPages, MaxDrCheckWarnsOnceAndSaysWhenMended) {
    int saved_mode = collision_mode;
    double saved_dr = params.max_dr, saved_close = params.close;
    collision_mode = kCollisionNone;
    // The flag remembers that the warning was given. It is cleared so the first check below counts
    // as new, and again at the end so no later test inherits it.
    max_dr_warning_given = 0;
    CaptureOutput out;
    params.close = 1.0;
    // 0.999 is still below close, yet the warning is expected: the check trips slightly before the
    // equality its message names.
    params.max_dr = 0.999;
    check_max_dr_close();
    EXPECT_NE(out.take().find("cannot maintain knot type during relaxation if max-dr >= close"), std::string::npos);
    check_max_dr_close();
    EXPECT_EQ(out.take(), "");
    params.max_dr = 0.5;
    check_max_dr_close();
    EXPECT_EQ(out.take(), "\n *** relationship between max-dr and close is now satisfactory\n");
    check_max_dr_close();
    EXPECT_EQ(out.take(), "");
    collision_mode = kCollisionAllow;  // collisions allowed: nothing to say
    // With close at 1.0 this value would draw the warning under kCollisionNone, so the silence
    // comes from the collision mode alone.
    params.max_dr = 2;
    check_max_dr_close();
    EXPECT_EQ(out.take(), "");
    collision_mode = saved_mode;
    params.max_dr = saved_dr;
    params.close = saved_close;
    max_dr_warning_given = 0;
}

TEST_F(PanelPages, UndampedNoteOnlyWithoutTheVelocityForce) {
    int saved = params.velforce;
    CaptureOutput out;
    params.velforce = 0;
    int mode = 1;
    // The same change is made twice, with velforce off and then on, so only that parameter can
    // account for the different output.
    dynamics_mode_changed(2, &mode);
    std::string t = out.take();
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(t.rfind("*** NOTE ***\nUndamped dynamics", 0), 0u) << t;
    EXPECT_NE(t.find("  velforce = on\n" + prompt), std::string::npos) << t;
    params.velforce = 1;
    dynamics_mode_changed(2, &mode);
    EXPECT_EQ(out.take(), "");
    params.velforce = saved;
}

TEST_F(PanelPages, TubeResolutionSlidersAreClamped) {
    int c = params.ncurve, s = params.nsegments;
    params.ncurve = 0;
    // One value lies below its range and the other above it, so a single call shows both ends: 0
    // rises to 1 and the excess of 7 is cut off. The lower limit of nsegments is 2, not 1, and is
    // tried separately.
    params.nsegments = tube_limits.around + 7;
    tube_resolution_slider_changed();
    EXPECT_EQ(params.ncurve, 1);
    EXPECT_EQ(params.nsegments, tube_limits.around);
    params.nsegments = 1;
    tube_resolution_slider_changed();
    EXPECT_EQ(params.nsegments, 2);
    params.ncurve = c;
    params.nsegments = s;
}

TEST_F(PanelPages, MainPageBuildsOnceWithTheSharedRowOnEveryPage) {
    build_main_page();
    // The second call must add nothing; a repeated build would show up as a second "reset" button.
    build_main_page();
    int resets = 0;
    for (PanelObject* o = panel_object_list.first; o; o = o->next)
        if (o->type == PANEL_BUTTON && o->button()->label == "reset") resets++;
    EXPECT_EQ(resets, 1);
    PanelObject* undo = find_button("undo");
    PanelObject* forward = find_button("forward");
    ASSERT_TRUE(undo && forward);
    EXPECT_DOUBLE_EQ(undo->x0, forward->x0);  // never shown together
    // The two buttons occupy the same place, so their page masks must not overlap, or both would
    // be drawn on one page.
    EXPECT_EQ(undo->page_mask & page_mask(PAGE_VELMORA), 0);
    EXPECT_EQ(forward->page_mask, page_mask(PAGE_VELMORA));
    EXPECT_NEAR(find_button("exit")->x1, 160 - 2.718281828459045, 1e-9);
    EXPECT_EQ(find_button("Torus")->page_mask, 0x10001);
}

TEST_F(PanelPages, DynamicsBlockIsMadeTwice) {
    build_dynamics_page();
    auto go = buttons_with_callback(relaxation_go_button);
    // The block is laid out once for the pages in mask 0x10001 and once for 0x1000, the second
    // copy 59 units higher: 48 against 107. ASSERT guards the indexing that follows.
    ASSERT_EQ(go.size(), 2u);
    EXPECT_EQ(go[0]->page_mask, 0x10001);
    EXPECT_DOUBLE_EQ(go[0]->y0, -16 + 64);
    EXPECT_EQ(go[1]->page_mask, 0x1000);
    EXPECT_DOUBLE_EQ(go[1]->y0, 43 + 64);
    EXPECT_EQ(go[0]->button()->id, 2000000000);
    EXPECT_EQ(go[0]->button()->on_colour, 0xFF33BB00u);
}

// ---- The surface page ----

TEST_F(PanelPages, ComponentRowsAreSortedByNameWithUnnamedOnesAfter) {
    build_test_knot({ring(8, 3), ring(8, 3, 4), ring(8, 3, 8), ring(8, 3, 12)});
    std::strcpy(knot.component_table[0].name, "beta");
    // Component 2 gets no name, and the named ones are deliberately out of alphabetical order.
    std::strcpy(knot.component_table[1].name, "alpha");
    std::strcpy(knot.component_table[3].name, "{late");
    build_surface_page();
    EXPECT_STREQ(component_row_text(0), "alpha   (1)");
    EXPECT_STREQ(component_row_text(1), "beta   (0)");
    EXPECT_STREQ(component_row_text(2), "component #2");
    // Component 3 has a name and drops out of the unnamed run, so the numbers jump from #2 to #4.
    // From here row r shows number r + 1, up to row 12 with #13.
    EXPECT_STREQ(component_row_text(3), "component #4");
    EXPECT_STREQ(component_row_text(12), "component #13");
    EXPECT_STREQ(component_row_text(13), "{late   (3)");  // '{' sorts after "zzzz"
    // A row must edit the component it displays, not the one whose index equals the row number:
    // row 0 belongs to component 1.
    EXPECT_EQ(component_row_record(0), &knot.component_table[1]);
    EXPECT_EQ(component_row_record(13), &knot.component_table[3]);
}

TEST_F(PanelPages, NamingAComponentRebindsTheRows) {
    build_test_knot({ring(8, 3), ring(8, 3, 4)});
    // Blanks the whole table, not just the two rings, so row 0 starts as component #0 whatever the
    // table held before.
    for (int c = 0; c < component_table_size(); c++) knot.component_table[c].name[0] = 0;
    build_surface_page();
    EXPECT_STREQ(component_row_text(0), "component #0");
    // The page is not rebuilt here; the name command itself has to trigger the new sorting, which
    // lifts component 1 to row 0.
    execute_command_line("name 1 aaa");
    EXPECT_STREQ(component_row_text(0), "aaa   (1)");
}

TEST_F(PanelPages, RowsBindOnlyInsideTheComponentTableAndFollowItWhenItGrows) {
    build_test_knot({ring(8, 3)});
    build_surface_page();
    // These two pointers mark the old table's range. Once the table has grown they serve only for
    // comparing addresses and must not be dereferenced.
    const ComponentRecord* first = knot.component_table;
    const ComponentRecord* end = first + component_table_size();
    // Each row edits a record of its own: the knot's, or a spare one outside the table.
    std::set<const void*> bound;
    for (int r = 0; r < kComponentRows; r++) {
        const void* rec = component_row_record(r);
        ASSERT_NE(rec, nullptr) << "row " << r;
        // insert reports false for a pointer already in the set, which would mean that two rows
        // edit the same record.
        EXPECT_TRUE(bound.insert(rec).second) << "row " << r << " shares its record";
    }
    EXPECT_EQ(component_row_record(0), &first[0]);
    allocate_components(component_table_size() + 40, 1);
    const ComponentRecord* grown = knot.component_table;
    for (int r = 0; r < kComponentRows; r++) {
        auto rec = static_cast<const ComponentRecord*>(component_row_record(r));
        // A row inside the new table is fine. The others must hold spare records, and the old
        // range is tested only if the table really moved, since growth in place leaves first equal
        // to grown.
        if (rec >= grown && rec < grown + component_table_size()) continue;
        // Not in the new table: it must not be in the old one either.
        EXPECT_FALSE(first != grown && rec >= first && rec < end) << "row " << r << " still points into the old table";
    }
    EXPECT_EQ(component_row_record(0), &grown[0]);
}

TEST_F(PanelPages, ComponentResolutionIsBroughtBackIntoRange) {
    build_test_knot({ring(8, 3), ring(8, 3, 4)});
    build_surface_page();
    // One component is too low and the other too high, in different fields, so both limits and
    // more than one row are covered.
    knot.component_table[0].ncur = -3;
    knot.component_table[1].nseg = 999;
    component_resolution_changed();
    EXPECT_EQ(knot.component_table[0].ncur, 1);
    EXPECT_EQ(knot.component_table[1].nseg, tube_limits.around);
}

// ---- User buttons ----

TEST_F(PanelPages, AutomaticLayoutFillsRowsOfFourColumns) {
    execute_command_line("button panel DemoA");
    execute_command_line("button section Things");
    for (int k = 0; k < 5; k++) {
        std::string line = "button b" + std::to_string(k) + " \"echo " + std::to_string(k) + "\"";
        execute_command_line(line.c_str());
    }
    // Four columns of 33.75 with gaps and side margins of 5 fill the width: 4 * 33.75 + 5 * 5 =
    // 160. Each column starts 38.75 after the last, and the fifth button wraps back to x = 5.
    const double xs[] = {5, 43.75, 82.5, 121.25, 5};
    for (int k = 0; k < 5; k++) {
        PanelObject* b = find_button(("b" + std::to_string(k)).c_str());
        ASSERT_TRUE(b) << k;
        EXPECT_NEAR(b->x0, xs[k], 1e-9) << k;
        EXPECT_NEAR(b->x1 - b->x0, 33.75, 1e-9) << k;
        EXPECT_EQ(b->page_mask, page_mask(PAGE_DEMOA));
    }
    // y grows upwards, so the next row lies 15 lower: b0 at 260, b4 at 245. The section title
    // takes the row at 275 for itself.
    EXPECT_NEAR(find_button("b0")->y0 - find_button("b4")->y0, 15, 1e-9);
    PanelObject* title = find_button("Things");
    ASSERT_TRUE(title);
    EXPECT_NEAR(title->y0, 275, 1e-9);
    EXPECT_NEAR(find_button("b0")->y0, 275 - 15, 1e-9);
}

TEST_F(PanelPages, ExplicitWidthsPosAndBlanks) {
    execute_command_line("button panel DemoB");
    execute_command_line("button wide \"echo w\" 2x");
    PanelObject* wide = find_button("wide");
    ASSERT_TRUE(wide);
    // "2x" spans two columns and the gap between them: 2 * 33.75 + 5 = 72.5.
    EXPECT_NEAR(wide->x1 - wide->x0, 72.5, 1e-9);
    EXPECT_NEAR(wide->y0, 275, 1e-9);  // no section line: the panel's first row, automatic x
    execute_command_line("button pos 2");
    // pos counts columns from zero: 5 + 2 * 38.75 = 82.5.
    EXPECT_NEAR(user_button_layout.x, 82.5, 1e-9);
    execute_command_line("button DemoB two_words \"echo a\" 10 100 30 10");
    EXPECT_TRUE(find_button("two words"));
    execute_command_line("button blank +");
    // With "+" as the blank sign the underscore becomes an ordinary character, so only the plus
    // turns into a space.
    execute_command_line("button DemoB a+b_c \"echo b\" 10 80 30 10");
    EXPECT_TRUE(find_button("a b_c"));
}

TEST_F(PanelPages, PushAndPopKeepTheCursor) {
    execute_command_line("button DemoA x \"echo x\" 20 200 30 10");
    execute_command_line("button push");
    execute_command_line("button DemoA y \"echo y\" 60 100 30 10");
    execute_command_line("button pop");
    // Button x ends at 20 + 30 and the gap of 5 puts the cursor at 55. Placing y would have moved
    // it to another row, which pop undoes.
    EXPECT_NEAR(user_button_layout.x, 55, 1e-9);
    EXPECT_NEAR(user_button_layout.y, 200, 1e-9);
    CaptureOutput out;
    execute_command_line("button frob");
    EXPECT_EQ(out.take(), "not enough arguments\n");
}

TEST_F(PanelPages, FlagsOnceRemoveUniqueAndLabel) {
    execute_command_line("button DemoA once \"echo pressed\" 5 100 30 10 1");
    execute_command_line("button DemoA gone \"echo gone\" 5 80 30 10 128");
    execute_command_line("button DemoA u1 \"echo same\" 5 60 30 10 16");
    // Same command as u1 under another label and position. With flag 16 the command decides, so u2
    // is not made.
    execute_command_line("button DemoA u2 \"echo same\" 5 40 30 10 16");
    execute_command_line("button DemoA just_text nop 5 20 30 10 4");
    EXPECT_FALSE(find_button("u2"));
    // This label is found with its underscore as typed, unlike two_words in the test above.
    PanelObject* text = find_button("just_text");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->button()->callback, nullptr);  // a label, no record
    int once_id = find_button("once")->button()->id;
    int gone_id = find_button("gone")->button()->id;
    CaptureOutput out;
    user_button_pressed(once_id);
    user_button_pressed(once_id);
    std::string t = out.take();
    // First and last occurrence coincide, so the word appears at most once; the next check makes
    // sure it appears at all.
    EXPECT_EQ(t.find("pressed"), t.rfind("pressed"));
    EXPECT_NE(t.find("pressed"), std::string::npos);
    EXPECT_TRUE(find_button("once"));
    user_button_pressed(gone_id);
    EXPECT_NE(out.take().find("gone"), std::string::npos);
    // Flag 128 lets the command run once and then leaves only the top bit in the page mask. The
    // object stays in the list, which is why it can still be found, but a further press prints
    // nothing.
    EXPECT_EQ(find_button("gone")->page_mask, static_cast<int>(0x80000000u));
    user_button_pressed(gone_id);
    EXPECT_EQ(out.take(), "");
}

TEST_F(PanelPages, RefusedButtonLinesCreateNothing) {
    // Objects are counted before and after, so a refused line that left a half-made button behind
    // would be noticed.
    int before = 0;
    for (PanelObject* o = panel_object_list.first; o; o = o->next) before++;
    execute_command_line("button DemoA \"BFACF run\" \"echo x\" 5 100 30 10");
    execute_command_line("button DemoA s \"<no-such-script.qxs\" 5 100 30 10");
    execute_command_line("button NoSuchPage s \"echo x\" 5 100 30 10");
    // From here commands count as coming from a file, where the button command is turned down with
    // a message. The line itself is otherwise well formed.
    file_command_mode = 1;
    CaptureOutput out;
    execute_command_line("button DemoA later \"echo x\" 5 100 30 10");
    EXPECT_NE(out.take().find("closed world: `button' is not allowed here"), std::string::npos);
    file_command_mode = 0;
    int after = 0;
    for (PanelObject* o = panel_object_list.first; o; o = o->next) after++;
    EXPECT_EQ(after, before);
    EXPECT_EQ(user_buttons_head, nullptr);
}

// ---- The zoo grid's geometry and picking ----

TEST_F(PanelPages, ZooGridGeometryOfAThousandByEightHundredWindow) {
    ZooGridState g;
    // 1000 / 8 and 800 / 8 give cells of 125 by 100. The margin is taken off both sides, leaving
    // 125 - 10 = 115 and 100 - 10 = 90. Half a tenth of the height gives the 5; the width would
    // give 6.25.
    zoo_grid_geometry(1000, 800, 8, 8, 0.1, &g);
    EXPECT_EQ(g.cell_width, 125);
    EXPECT_EQ(g.cell_height, 100);
    EXPECT_EQ(g.margin, 5);
    EXPECT_EQ(g.inner_width, 115);
    EXPECT_EQ(g.inner_height, 90);
}

TEST_F(PanelPages, ZooGridWithoutGraphicsOpensNothing) {
    // SetUp has switched graphics off, so opening must report 0 and must not leave the grid marked
    // as loading.
    EXPECT_EQ(zoo_grid_open(1, 8, 0, 2), 0);
    EXPECT_FALSE(zoo_grid.loading);
}

}  // namespace
