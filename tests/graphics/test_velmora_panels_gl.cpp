// The calculator window mode's grid read back from the view window, and the Velmora page's
// sub-panels under a display: the filter box, the relax buttons pressed through the panel's own
// mouse callback, the example buttons of missing files, the edition chosen on page entry.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/parameters.h"
#include "dynamics/relax.h"
#include "model/knot_arrays.h"
#include "model/knot_flags.h"
#include "render/scene/gl_state.h"
#include "tangles/tangle_calculator.h"
#include "tangles/tangle_calculator_keys.h"
#include "tangles/tangle_operations.h"
#include "tangles/tangle_services.h"
#include "tangles/tangle_stack.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/output_capture.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel.h"
#include "ui/panel/panel_interaction.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_window.h"
#include "ui/views/tcalc_view.h"
#include "ui/pages/velmora_panels.h"
#include "ui/windows/windows.h"
#include "velmora/knot_distances.h"
#include "velmora/velmora_state.h"
// Last: Xlib's macros (None, Bool, Status) would clash with the names in the headers above.
#include <X11/Xlib.h>

namespace {

using graphics_test::display_ready;
using graphics_test::pixel_at;
using graphics_test::pump;
using graphics_test::read_view_pixels;

// Pops until the count reaches zero, so an already empty stack is left as it is. The loop ends
// only because pop_tangle lowers the count.
void clear_tangle_stack() {
    while (tangle_stack.count > 0) pop_tangle();
}

// A stack of n tangles, only the one at position `drawn` (0 the top) with beads.
void stack_with_one_drawn(int n, int drawn) {
    clear_tangle_stack();
    // Creates from the deepest position to the top, since the newest tangle lies on top. With n 4
    // and drawn 1 the order is empty, empty, integer tangle, empty. A drawn of -1 matches no
    // position and leaves n tangles without beads.
    for (int j = n - 1; j >= 0; j--) {
        if (j == drawn) make_integer_tangle(3);
        else new_tangle();
    }
}

// Draws and reads back with double buffering off, so that the pixels read are those of the frame
// just drawn and no buffer swap comes between. The frame's size goes out through w and h.
std::vector<unsigned char> tcalc_frame(int* w, int* h) {
    select_view_window();
    set_double_buffering(0);
    tangle_calc_display_function();
    std::vector<unsigned char> rgb = read_view_pixels(w, h);
    set_double_buffering(1);
    return rgb;
}

// Fixes the view at 600 by 480 and enters the calculator mode for each test. The tests compute
// cell places from that size, so another size would move every expected position.
struct TcalcGrid : ::testing::Test {
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        resize_named_window("arena", 600, 480, 0, 0, 3);
        // The resize is only a request until its events are handled, so they are pumped before the
        // geometry is recorded.
        pump();
        record_window_geometry();
        enter_tcalc_mode();
        // A fatal failure here keeps the test body from running outside the mode.
        ASSERT_EQ(interaction_mode, 4);
        ASSERT_EQ(tcalc_mode_active, 1);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp skipped, so the display is checked again
        // before the mode is touched.
        if (!display_ready()) return;
        clear_tangle_stack();
        leave_tcalc_mode();
    }
};

// The labels are drawn in every cell, so a tangle's pixels are those that differ from the frame
// of the same stack with no beads at all.
TEST_F(TcalcGrid, TopTangleInTheLowerRightCellThenLeftwardsAndUp) {
    // The three counts give grids of side 1, 2 and 3. Five is the first count that no longer fits
    // in 2 by 2, and it leaves cells of the larger grid unused.
    for (int n : {1, 4, 5}) {
        const int k = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        stack_with_one_drawn(n, -1);
        int w = 0, h = 0;
        // The reference frame has the same n, hence the same grid and labels, so the difference
        // from it holds nothing but beads.
        std::vector<unsigned char> empty = tcalc_frame(&w, &h);
        ASSERT_EQ(w, 600);
        ASSERT_EQ(h, 480);
        // 600 and 480 divide evenly by 1, 2 and 3, so the integer division loses no pixels.
        const int cw = w / k, ch = h / k;
        for (int i = 0; i < n; i++) {
            stack_with_one_drawn(n, i);
            std::vector<unsigned char> rgb = tcalc_frame(&w, &h);
            // Sums of the differing pixels' coordinates; divided by count they give the centre of
            // the drawn tangle.
            double sx = 0, sy = 0;
            int count = 0;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const unsigned char *a = pixel_at(rgb, w, x, y), *b = pixel_at(empty, w, x, y);
                    if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) sx += x, sy += y, count++;
                }
            // Also guards the divisions by count below: a tangle that drew nothing stops the test
            // here.
            ASSERT_GT(count, 50) << "n " << n << " tangle " << i;
            // Position 0 is the rightmost column of the bottom row, as y counts up. For n 5 and
            // tangle 4, k is 3, so column is 3 - 1 - 1 = 1 and row is 1. With cells of 200 by 160
            // the expected centre is (300, 240), within 50 and 40 pixels.
            const int column = k - 1 - i % k, row = i / k;
            EXPECT_NEAR(sx / count, column * cw + cw / 2.0, cw / 4.0) << "n " << n << " tangle " << i;
            EXPECT_NEAR(sy / count, row * ch + ch / 2.0, ch / 4.0) << "n " << n << " tangle " << i;
        }
    }
}

TEST_F(TcalcGrid, AnEmptyStackOnlyClears) {
    clear_tangle_stack();
    int w = 0, h = 0;
    std::vector<unsigned char> rgb = tcalc_frame(&w, &h);
    // The corner pixel stands for the background, so the test depends on no particular colour,
    // only on the whole frame being uniform.
    const unsigned char* corner = pixel_at(rgb, w, 0, 0);
    int other = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const unsigned char* p = pixel_at(rgb, w, x, y);
            other += p[0] != corner[0] || p[1] != corner[1] || p[2] != corner[2];
        }
    EXPECT_EQ(other, 0);
}

// Framing centres the tangle and scales its larger half-extent to 1; a framed tangle keeps it.
TEST_F(TcalcGrid, FramingCentresAndScalesOnceUntilTheTangleChanges) {
    clear_tangle_stack();
    Tangle* t = make_integer_tangle(2);
    // Moves the tangle off the origin so that the centring below has something to correct.
    translate_tangle(t, 5, -2);
    t->framed = 0;
    frame_tangle_for_display(t);
    EXPECT_EQ(t->framed, 1);
    // Opposite box edges that sum to zero mean the box is symmetric about the origin on that axis.
    EXPECT_NEAR(t->box_max.x + t->box_min.x, 0, 1e-9);
    EXPECT_NEAR(t->box_max.y + t->box_min.y, 0, 1e-9);
    // Once the box is centred its maximum is the half-extent, so the larger of the two gives the
    // scale.
    EXPECT_NEAR(t->display_scale, 1.0 / std::max(t->box_max.x, t->box_max.y), 1e-12);
    translate_tangle(t, 1, 0);  // moved but still framed: the frame is kept
    draw_tangle(t, "`H0");
    Vec3 lo = t->first_bead->position, hi = lo;
    for (TangleBead* b = t->first_bead; b; b = b->next) {
        lo.x = std::min(lo.x, b->position.x);
        hi.x = std::max(hi.x, b->position.x);
    }
    // The sum of the bounds is twice the centre, so the kept shift of 1 shows as 2. Had the draw
    // framed the tangle again it would be 0.
    EXPECT_NEAR(lo.x + hi.x, 2.0, 1e-9);
    t->framed = 0;  // what an operation does
    draw_tangle(t, "`H0");
    // The bounds start afresh from the new positions; the old ones would still include the shifted
    // place.
    lo = hi = t->first_bead->position;
    for (TangleBead* b = t->first_bead; b; b = b->next) {
        lo.x = std::min(lo.x, b->position.x);
        hi.x = std::max(hi.x, b->position.x);
    }
    EXPECT_NEAR(lo.x + hi.x, 0.0, 1e-9);
}

TEST_F(TcalcGrid, ButtonsApplyWithoutClosingTheTangle) {
    clear_tangle_stack();
    // Leaves the mode SetUp entered, so that the checks below show the button press entering it by
    // itself.
    leave_tcalc_mode();
    execute_command_line("unknot");
    const int beads = knot.bead_count;
    tcalc_button_function('3');
    EXPECT_EQ(interaction_mode, 4);
    EXPECT_EQ(tcalc_mode_active, 1);
    EXPECT_EQ(tangle_stack.count, 1);
    EXPECT_EQ(knot.bead_count, beads);  // no auto-close into the knot
}

// ---- The Velmora page ----

constexpr int kVelmoraPage = page_mask(PAGE_VELMORA);

bool velmora_panel_ready() {
    if (!display_ready()) return false;
    // The arrays are shared by the tests of the process, so they are allocated only when too
    // small.
    if (knot.bead_capacity < 20000) allocate_beads(20000, 1);
    if (knot.component_capacity < 100) allocate_components(1022, 1);
    find_Quixoran_home();
    gl_test::open_panel_once();
    return true;
}

// Panel units count y up from the bottom while mouse pixels count down from the top, hence the
// subtraction from the height. At 0.5 units per pixel and height 400, (10, 20) becomes pixel (20,
// 360).
void units_to_pixels(double x, double y, int* px, int* py) {
    const WindowRecord& p = window_table[PANEL_WINDOW];
    *px = static_cast<int>(std::lround(x / p.unit_per_pixel_x));
    *py = p.height - static_cast<int>(std::lround(y / p.unit_per_pixel_y));
}

// Presses and releases at the same pixel, the object's centre, so both events fall on the same
// object. The object must be showing for the press to reach it.
void click(PanelObject* o) {
    int px = 0, py = 0;
    units_to_pixels((o->x0 + o->x1) / 2, (o->y0 + o->y1) / 2, &px, &py);
    control_panel_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, px, py);
    control_panel_mouse(GLUT_LEFT_BUTTON, GLUT_UP, px, py);
}

// Both conditions count: the object must not be flagged hidden, and it must also be on the list of
// visible objects.
bool is_visible(PanelObject* o) {
    if (o->hidden) return false;
    for (PanelObject* v = visible_panel_objects.first; v; v = v->next_visible)
        if (v == o) return true;
    return false;
}

// Finds the box by the address of the variable it controls, not by its label. The type is tested
// before radio() is used, and null comes back when no box has that variable.
PanelObject* check_box_of(int* variable) {
    for (PanelObject* o = panel_object_list.first; o; o = o->next)
        if (o->type == PANEL_RADIO && o->radio()->variable == variable) return o;
    return nullptr;
}

// Entering the sub-panels sets the edition (sub-panel 4 Velmora-R, 8 Velmora-X): the tests after
// these find the edition they had (the four-view display draws by it), and the panel off the page,
// so that the next entry into a sub-panel sets its edition again.
struct VelmoraPanels : ::testing::Test {
    // Initialised when GoogleTest constructs the fixture, before the test body can enter a
    // sub-panel and change the edition.
    int edition = velmora_state.edition;
    void TearDown() override {
        // The page is left first and the edition restored last, so that the saved value is the one
        // that remains.
        if (display_ready()) show_panel_page(1);
        velmora_state.edition = edition;
    }
};

TEST_F(VelmoraPanels, PageEntrySetsTheEditionAndBuildsEachSubPanelOnce) {
    if (!velmora_panel_ready()) GTEST_SKIP() << "no display";
    CaptureOutput quiet;
    set_current_panel(kVelmoraPage, 4);
    EXPECT_EQ(velmora_state.edition, 2);
    ASSERT_NE(velmora_panel_objects.f2_slider, nullptr);
    ASSERT_NE(velmora_panel_objects.distance_buttons[0], nullptr);  // R and X together
    set_current_panel(kVelmoraPage, 8);
    EXPECT_EQ(velmora_state.edition, 1);
    // Both sub-panels have been entered by now, so the count is complete and another entry must
    // add nothing to the list.
    int objects = 0;
    for (PanelObject* o = panel_object_list.first; o; o = o->next) objects++;
    set_current_panel(kVelmoraPage, 4);
    int again = 0;
    for (PanelObject* o = panel_object_list.first; o; o = o->next) again++;
    EXPECT_EQ(again, objects);
}

// Whether some window on the display carries the title (the X server's own record of it).
bool window_titled(Display* d, Window w, const std::string& title) {
    // Xlib hands both the name and the child list to the caller, so each is freed here on the path
    // that received it.
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        bool same = title == name;
        XFree(name);
        if (same) return true;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return false;
    bool found = false;
    // Searches depth first and stops at the first match. The recursion is needed because a window
    // manager may place a titled window inside a frame of its own, below the root's direct
    // children.
    for (unsigned int i = 0; i < count && !found; i++) found = window_titled(d, children[i], title);
    if (children) XFree(children);
    return found;
}

TEST_F(VelmoraPanels, EachSubPanelSetsItsWindowTitle) {
    if (!velmora_panel_ready()) GTEST_SKIP() << "no display";
    CaptureOutput quiet;
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const struct {
        int sub;
        const char* title;
    } pages[] = {{2, "Quixoran Velmora Dynamics"}, {4, "Quixoran Velmora-R"}, {8, "Quixoran Velmora-X"},
                 {16, "Quixoran Velmora Examples"}};
    for (const auto& p : pages) {
        set_current_panel(kVelmoraPage, p.sub);
        // The title travels over GLUT's own connection and the search asks over d, so GLUT's
        // events are handled before the windows are searched.
        pump();
        glutMainLoopEvent();
        XSync(d, False);
        EXPECT_TRUE(window_titled(d, DefaultRootWindow(d), p.title)) << p.title;
    }
    XCloseDisplay(d);
}

TEST_F(VelmoraPanels, FilterBoxShowsAndHidesTheF2G2Objects) {
    if (!velmora_panel_ready()) GTEST_SKIP() << "no display";
    CaptureOutput quiet;
    set_current_panel(kVelmoraPage, 4);
    VelmoraPanelObjects& p = velmora_panel_objects;
    PanelObject* box = check_box_of(&velmora_state.filter_f2g2);
    ASSERT_NE(box, nullptr);
    velmora_state.filter_f2g2 = 0;
    // Called directly, the callback finds the new value already stored in the variable, while the
    // first argument carries the former one.
    filter_f2g2_changed(1, &velmora_state.filter_f2g2);
    for (PanelObject* o : {p.f2_slider, p.g2_slider, p.f2g2_zoo_button}) EXPECT_FALSE(is_visible(o));
    velmora_state.filter_f2g2 = 1;
    // Goes through the pointer stored in the box, which also checks that the box is connected to
    // this behaviour.
    box->radio()->callback(0, box->radio()->variable);
    for (PanelObject* o : {p.f2_slider, p.g2_slider, p.f2g2_zoo_button}) EXPECT_TRUE(is_visible(o));
    velmora_state.filter_f2g2 = 0;
    box->radio()->callback(1, box->radio()->variable);
    for (PanelObject* o : {p.f2_slider, p.g2_slider, p.f2g2_zoo_button}) EXPECT_FALSE(is_visible(o));
}

// The six "Previous reaction paths" buttons follow the remembered pairs: the newest last, the
// oldest dropped at the seventh, a repeat ignored.
TEST_F(VelmoraPanels, RememberedPathButtonsFollowThePairs) {
    if (!velmora_panel_ready()) GTEST_SKIP() << "no display";
    CaptureOutput quiet;
    set_current_panel(kVelmoraPage, 8);
    const VelmoraPanelObjects& p = velmora_panel_objects;
    for (auto& r : velmora_state.remembered_paths) r = VelmoraState::RememberedPath{};
    velmora_state.remembered_count = 0;
    // Writing the state directly does not touch the buttons, so they are brought in line with it
    // here.
    sync_remembered_path_buttons();
    for (PanelObject* o : p.remembered_buttons) EXPECT_FALSE(is_visible(o));
    remember_3d_path(3, 1, 5, 2);
    remember_3d_path(3, 1, 5, 2);
    EXPECT_TRUE(is_visible(p.remembered_buttons[0]));
    EXPECT_EQ(p.remembered_buttons[0]->button()->label, "3/1 <> 5/2");
    for (int k = 1; k < 6; k++) EXPECT_FALSE(is_visible(p.remembered_buttons[k])) << k;
    // Adds 5/2, 7/2 and so on to 15/2. With 3/1 that makes seven pairs for six buttons, so 3/1
    // drops out and 5/2 moves to the first.
    for (int k = 0; k < 6; k++) remember_3d_path(2 * k + 5, 2, 1, 1);
    for (PanelObject* o : p.remembered_buttons) EXPECT_TRUE(is_visible(o));
    EXPECT_EQ(p.remembered_buttons[0]->button()->label, "5/2 <> 1/1");
    EXPECT_EQ(p.remembered_buttons[5]->button()->label, "15/2 <> 1/1");
    for (auto& r : velmora_state.remembered_paths) r = VelmoraState::RememberedPath{};
    velmora_state.remembered_count = 0;
}

TEST_F(VelmoraPanels, SolutionButtonsFollowTheSolver) {
    if (!velmora_panel_ready()) GTEST_SKIP() << "no display";
    CaptureOutput quiet;
    set_current_panel(kVelmoraPage, 4);
    const VelmoraPanelObjects& p = velmora_panel_objects;
    execute_command_line("tsolver legacy 0");
    execute_command_line("tsolver 1 1 5 2");
    set_current_panel(kVelmoraPage, 4);
    ASSERT_GT(velmora_state.solution_count, 0) << quiet.take();
    for (int k = 0; k < 6; k++) EXPECT_EQ(is_visible(p.solution_buttons_r[k]), velmora_state.button_shown[k]) << k;
    // Without this the comparison above would also pass with all six buttons hidden.
    EXPECT_TRUE(is_visible(p.solution_buttons_r[0]));
    EXPECT_EQ(p.solution_buttons_r[2]->button()->label, velmora_state.button_labels[2]);
    velmora_parameters_changed();  // a slider moved: the buttons go
    for (int k = 0; k < 6; k++) EXPECT_FALSE(is_visible(p.solution_buttons_r[k])) << k;
    // The interaction mode is shared with later tests, so it is put back to 0.
    set_interaction_mode(0);
}

TEST_F(VelmoraPanels, RelaxButtonsStartAndStopWithTheirWallsAndMasses) {
    if (!velmora_panel_ready()) GTEST_SKIP() << "no display";
    CaptureOutput quiet;
    execute_command_line("unknot");
    set_current_panel(kVelmoraPage, 2);
    VelmoraPanelObjects& p = velmora_panel_objects;
    ASSERT_NE(p.relax_buttons[0], nullptr);
    // The clicks below aim at the buttons' places, which means something only while the buttons
    // are showing.
    for (PanelObject* b : p.relax_buttons) ASSERT_TRUE(is_visible(b));
    // Read before any press: the alternate label is the text for the idle button, and label the
    // one for the running state.
    EXPECT_EQ(p.relax_buttons[0]->button()->alternate_label(), "relax inside");

    click(p.relax_buttons[0]);
    EXPECT_EQ(velmora_state.inside_on, 1);
    EXPECT_EQ(relaxation_running, 1);
    EXPECT_EQ(params.walindex, 101);
    EXPECT_EQ(params.wall, 1);
    EXPECT_EQ(masses_enabled, 1);
    EXPECT_EQ(p.relax_buttons[0]->button()->label, "stop relaxing");  // the text while on

    // Switching directly must clear the inside flag without stopping the relaxation; the wall
    // index moves from 101 to 102.
    click(p.relax_buttons[1]);  // relax outside while relaxing inside
    EXPECT_EQ(velmora_state.inside_on, 0);
    EXPECT_EQ(velmora_state.outside_on, 1);
    EXPECT_EQ(relaxation_running, 1);
    EXPECT_EQ(params.walindex, 102);

    click(p.relax_buttons[1]);  // the second press stops
    EXPECT_EQ(velmora_state.outside_on, 0);
    EXPECT_EQ(relaxation_running, 0);

    // The third button relaxes without wall or masses, so it must undo what the first two switched
    // on and take its charge from the panel state.
    click(p.relax_buttons[2]);
    EXPECT_EQ(relaxation_running, 1);
    EXPECT_EQ(params.wall, 0);
    EXPECT_EQ(masses_enabled, 0);
    EXPECT_DOUBLE_EQ(params.charge, velmora_state.all_charge);
    set_current_panel(kVelmoraPage, 4);  // entering the page stops the relaxation
    EXPECT_EQ(relaxation_running, 0);
    EXPECT_EQ(velmora_state.all_on, 0);

    // " auto set" off shows the radius slider.
    set_current_panel(kVelmoraPage, 2);
    EXPECT_FALSE(is_visible(p.radius_slider));
    velmora_state.auto_sphere_radius = 0;
    set_auto_sphere_radius(1, &velmora_state.auto_sphere_radius);
    EXPECT_TRUE(is_visible(p.radius_slider));
    // The function reports a radius only while the automatic setting is off. With it on, it
    // returns false, and r is not looked at.
    double r = 0;
    EXPECT_TRUE(velmora_dyna_radius(&r));
    EXPECT_DOUBLE_EQ(r, velmora_state.sphere_radius);
    velmora_state.auto_sphere_radius = 1;
    set_auto_sphere_radius(0, &velmora_state.auto_sphere_radius);
    EXPECT_FALSE(is_visible(p.radius_slider));
    EXPECT_FALSE(velmora_dyna_radius(&r));
}

TEST_F(VelmoraPanels, ExampleButtonsInTheirRowsAndHiddenForMissingFiles) {
    if (!velmora_panel_ready()) GTEST_SKIP() << "no display";
    CaptureOutput quiet;
    set_current_panel(kVelmoraPage, 16);
    const VelmoraPanelObjects& p = velmora_panel_objects;
    // The sampled ids sit mostly at row ends and pin down the spacing. Every row spans 152 units
    // with gaps of 4: five buttons of 27.2, four of 35 or eight of 15.5. Id 62 is third in a row
    // of eight, so its x is 4 + 2 * 19.5 = 43.
    struct Row {
        int id;
        double x, y, width;
    } rows[] = {{0, 4, 252, 27.2},    {4, 128.8, 252, 27.2}, {5, 4, 238, 27.2},   {10, 4, 212, 27.2},
                {39, 128.8, 142, 27.2}, {40, 4, 116, 35},    {43, 121, 116, 35},  {44, 4, 102, 35},
                {52, 4, 74, 15.5},    {59, 140.5, 74, 15.5}, {60, 4, 60, 15.5},   {62, 43, 60, 15.5}};
    for (const Row& r : rows) {
        PanelObject* o = p.example_buttons[r.id];
        ASSERT_NE(o, nullptr) << r.id;
        EXPECT_NEAR(o->button()->x, r.x, 1e-9) << r.id;
        EXPECT_NEAR(o->button()->y, r.y, 1e-9) << r.id;
        EXPECT_NEAR(o->button()->width, r.width, 1e-9) << r.id;
    }
    // neigh000-07.k is one of ours; the reaction-path scenes are not.
    EXPECT_TRUE(is_visible(p.example_buttons[10]));
    EXPECT_EQ(p.example_buttons[10]->button()->label, "000-07");
    // These two passed the position checks above: a button without its file keeps its place in the
    // row and is only hidden.
    EXPECT_FALSE(is_visible(p.example_buttons[0]));
    EXPECT_FALSE(is_visible(p.example_buttons[62]));
    // The example loads by its fixed name (the switch to Velmora-X is a black-box case: it goes
    // through the panel command's page names).
    velmora_state.switch_to_x_on_load = 0;
    click(p.example_buttons[10]);
    // The captured output is taken before the checks, so that a failed load shows what the program
    // printed.
    const std::string said = quiet.take();
    EXPECT_EQ(knot.component_count, 10) << said;
    EXPECT_EQ(current_subpanel, 16);
    // The switch lives in the shared state, so it is turned on again for the tests that follow.
    velmora_state.switch_to_x_on_load = 1;
}

}  // namespace
