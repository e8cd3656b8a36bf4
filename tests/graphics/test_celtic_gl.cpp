// The Celtic view on the live view window: its orthographic box, the view scale and GL matrix stacks
// around entering and leaving, a frame read back, clicks at computed window points and the keys
// through the installed callbacks. Skipped without a display.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>

#include "celtic/celtic_callbacks.h"
#include "celtic/celtic_grid.h"
#include "celtic/celtic_interaction.h"
#include "celtic/celtic_paths.h"
#include "celtic/celtic_services.h"
#include "celtic/celtic_view.h"
#include "celtic/celtic_view_settings.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "graphics_support.h"
#include "ui/pages/celtic_page.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_objects.h"
#include "ui/windows/windows.h"

namespace {

using graphics_test::display_ready;

struct CelticGl : ::testing::Test {
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        celtic_view = CelticViewSettings();
        celtic_settings = CelticSettings();
        celtic_interaction = CelticInteraction();
        params.trx = params.try_ = params.trz = 0;
    }
    void TearDown() override {
        if (!display_ready()) return;
        leave_celtic_mode();
        discard_paths();
        // The tests drive the mode's reshape and scales directly: its projection would stay.
        gl_test::fresh_view();
    }
};

int stack_depth(GLenum which) {
    GLint d = 0;
    glGetIntegerv(which, &d);
    return d;
}

// Window pixel (GLUT's y from the top) of a design point.
void window_point(double X, double Y, int* x, int* y) {
    int w, h;
    celtic_view_size(&w, &h);
    Vec3 at = celtic_design_to_window(X, Y);
    *x = static_cast<int>(at.x);
    *y = static_cast<int>(h - at.y);
}

// One Celtic frame drawn into the front buffer and read back.
std::vector<unsigned char> celtic_frame(int* w, int* h) {
    gl_test::pump();
    set_double_buffering(0);
    celtic_display_function();
    std::vector<unsigned char> rgb = graphics_test::read_view_pixels(w, h);
    set_double_buffering(1);
    return rgb;
}

void left_click_at(double X, double Y) {
    int x, y;
    window_point(X, Y, &x, &y);
    view_callbacks.passive(x, y);
    view_callbacks.mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    view_callbacks.mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
}

TEST_F(CelticGl, OrthographicBoxFollowsTheWindowShape) {
    select_view_window();
    struct Case {
        int w, h;
        double x, y;  // half-extents the box must have
    } const cases[] = {{800, 400, 20, 10}, {400, 800, 10, 20}, {500, 500, 10, 10}};
    for (const Case& c : cases) {
        celtic_reshape_function(c.w, c.h);
        double m[16];
        glGetDoublev(GL_PROJECTION_MATRIX, m);
        EXPECT_NEAR(m[0], 1.0 / c.x, 1e-6) << c.w << "x" << c.h;
        EXPECT_NEAR(m[5], 1.0 / c.y, 1e-6) << c.w << "x" << c.h;
        EXPECT_NEAR(m[10], -0.1, 1e-6);
        EXPECT_EQ(window_table[VIEW_WINDOW].width, c.w);
        EXPECT_EQ(window_table[VIEW_WINDOW].height, c.h);
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[2], c.w);
        EXPECT_EQ(vp[3], c.h);
    }
    celtic_reshape_function(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
}

TEST_F(CelticGl, EnteringAndLeavingKeepScalesAndStacks) {
    select_view_window();
    const int mv = stack_depth(GL_MODELVIEW_STACK_DEPTH), pr = stack_depth(GL_PROJECTION_STACK_DEPTH);
    leave_celtic_mode();  // without entering: nothing to pop
    EXPECT_EQ(stack_depth(GL_MODELVIEW_STACK_DEPTH), mv);
    params.vscale = 0.7;
    discard_paths();
    install_celtic_cells(nullptr, 0);  // no grid: entering builds the first one
    celtic_page.celtic_view_scale = -102.2;
    enter_celtic_mode();
    EXPECT_EQ(interaction_mode, 17);
    EXPECT_EQ(view_callbacks.display, celtic_display_function);
    EXPECT_EQ(view_callbacks.keyboard_up, celtic_keyboard_up_function);
    EXPECT_DOUBLE_EQ(params.vscale, 1.5);
    ASSERT_NE(celtic_cells, nullptr);  // the first 4 x 2 grid
    EXPECT_EQ(celtic_grid.grid_cols, 4);
    EXPECT_EQ(celtic_grid.grid_rows, 2);
    EXPECT_EQ(stack_depth(GL_MODELVIEW_STACK_DEPTH), mv + 1);
    EXPECT_EQ(stack_depth(GL_PROJECTION_STACK_DEPTH), pr + 1);
    params.vscale = 2.5;
    enter_celtic_mode();  // twice: changes nothing
    EXPECT_DOUBLE_EQ(params.vscale, 2.5);
    EXPECT_EQ(stack_depth(GL_MODELVIEW_STACK_DEPTH), mv + 1);
    leave_celtic_mode();
    EXPECT_EQ(interaction_mode, 0);
    EXPECT_DOUBLE_EQ(params.vscale, 0.7);
    EXPECT_EQ(stack_depth(GL_MODELVIEW_STACK_DEPTH), mv);
    EXPECT_EQ(stack_depth(GL_PROJECTION_STACK_DEPTH), pr);
    leave_celtic_mode();
    EXPECT_EQ(stack_depth(GL_MODELVIEW_STACK_DEPTH), mv);
    enter_celtic_mode();  // the Celtic view comes back at the scale it was left with
    EXPECT_DOUBLE_EQ(params.vscale, 2.5);
    leave_celtic_mode();
    EXPECT_DOUBLE_EQ(params.vscale, 0.7);
}

// A 2 x 1 grid: cells x -2..0 and 0..2, y -1..1; the shared edge lies on x = 0.
TEST_F(CelticGl, ClicksAtWindowPointsToggleBreaklinesAndAFrameShowsThem) {
    enter_celtic_mode();
    ASSERT_EQ(create_grid(2, 1, kTagRect, 3, 0, 0), 1);
    celtic_settings.auto_complete = 0;
    CelticCell* a = &celtic_cells[0];
    CelticCell* b = &celtic_cells[1];
    left_click_at(0, 0.5);  // the primary edge between the cells
    int e = -1;
    for (int k = 0; k < 4; k++)
        if (a->pbreak[k]) e = k;
    ASSERT_GE(e, 0);
    EXPECT_EQ(b->pbreak[a->iden[e]], 1);
    left_click_at(-0.5, 0);  // cell 0's spoke to that edge: refused, the primary breakline is there
    EXPECT_EQ(a->mark[e], 0);
    left_click_at(0, 0.5);  // off again
    EXPECT_EQ(a->pbreak[e], 0);
    EXPECT_EQ(b->pbreak[a->iden[e]], 0);
    left_click_at(-0.5, 0);  // now the secondary breakline, on both sides
    EXPECT_EQ(a->mark[e], 1);
    EXPECT_EQ(b->mark[a->iden[e]], 1);
    left_click_at(0, 0.5);  // a primary one cannot join it
    EXPECT_EQ(a->pbreak[e], 0);
    left_click_at(-0.5, 0);
    EXPECT_EQ(a->mark[e], 0);
    left_click_at(2, 0.5);  // the border: the one cell only
    int border = 0;
    for (int k = 0; k < 4; k++) border += b->pbreak[k];
    EXPECT_EQ(border, 1);
    left_click_at(0, 0.5);

    // The frame: the background colour far from the grid, the primary breakline in its colour
    // (with the pointer elsewhere: the hover highlight would cover it).
    celtic_grid.hovered_cell = nullptr;
    celtic_view.show_flags = CELTIC_SHOW_PRIMARY | CELTIC_SHOW_BREAKLINES;
    int w, h;
    std::vector<unsigned char> rgb = celtic_frame(&w, &h);
    const unsigned char* corner = graphics_test::pixel_at(rgb, w, 2, 2);
    EXPECT_NEAR(corner[0], 68, 1);
    EXPECT_NEAR(corner[1], 68, 1);
    EXPECT_NEAR(corner[2], 68, 1);
    Vec3 at = celtic_design_to_window(0, 0.5);
    bool orange = false;
    for (int dx = -2; dx <= 2; dx++)
        for (int dy = -2; dy <= 2; dy++) {
            const unsigned char* p = graphics_test::pixel_at(rgb, w, static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
            if (p[0] == 255 && p[1] == 153 && p[2] == 0) orange = true;
        }
    EXPECT_TRUE(orange);
    celtic_view.show_flags = 0;  // only the background
    rgb = celtic_frame(&w, &h);
    const unsigned char* p = graphics_test::pixel_at(rgb, w, static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_NEAR(p[0], 68, 1);
}

TEST_F(CelticGl, KeysThroughTheKeyboardCallbacks) {
    enter_celtic_mode();
    ASSERT_EQ(create_grid(2, 1, kTagRect, 3, 0, 0), 1);
    celtic_settings.auto_complete = 0;
    captured_output.clear();
    capture_output = 1;
    view_callbacks.keyboard('I', 0, 0);
    EXPECT_EQ(celtic_view.show_cell_numbers, 1);
    view_callbacks.keyboard('R', 0, 0);
    EXPECT_EQ(celtic_settings.auto_complete, 1);
    EXPECT_NE(captured_output.find("Auto complete turned on.\n"), std::string::npos);
    view_callbacks.keyboard('R', 0, 0);
    // Held a: whole cells are picked; a click switches cell 1 off; the release ends the mode.
    view_callbacks.keyboard('a', 0, 0);
    left_click_at(1, 0);
    EXPECT_EQ(celtic_cells[1].active, 0);
    view_callbacks.keyboard_up('a', 0, 0);
    EXPECT_EQ(celtic_interaction.select_cells_mode, 0);
    celtic_cells[1].active = 1;
    // r traces everything and shows the interlace over the grids and breaklines.
    celtic_view.show_flags = 1 | 2 | 16 | 64;
    view_callbacks.keyboard('r', 0, 0);
    EXPECT_EQ(celtic_view.show_flags, 32 | 1 | 2);
    EXPECT_NE(celtic_paths, nullptr);
    // n starts a path, k steps it; t finishes it from the idle callback, which then removes itself.
    view_callbacks.keyboard('d', 0, 0);
    EXPECT_EQ(celtic_paths, nullptr);
    view_callbacks.keyboard('n', 0, 0);
    view_callbacks.keyboard('k', 0, 0);
    EXPECT_EQ(celtic_view.show_flags, 16 | 1 | 2);
    view_callbacks.keyboard('t', 0, 0);
    EXPECT_EQ(current_idle_callback(), trace_idle_step);
    for (int i = 0; i < 100 && current_idle_callback() == trace_idle_step; i++) run_idle_callback();
    EXPECT_EQ(current_idle_callback(), nullptr);
    ASSERT_NE(celtic_paths, nullptr);
    EXPECT_EQ(celtic_paths->closed, 1);
    EXPECT_EQ(celtic_paths->point_count, 8);
    view_callbacks.keyboard('k', 0, 0);
    EXPECT_NE(captured_output.find("Current path is complete.\n"), std::string::npos);
    capture_output = 0;
}

// A traced 4 x 3 design as the designer sees it, kept in the build folder.
TEST_F(CelticGl, TracedDesignScreenshot) {
    enter_celtic_mode();
    ASSERT_EQ(create_grid(4, 3, kTagRect, 3, 0, 0), 1);
    celtic_settings.auto_complete = 0;
    left_click_at(0, 1.5);
    left_click_at(-2, 0);
    left_click_at(2.5, -1);
    capture_output = 1;
    build_knot_paths(nullptr, nullptr);
    capture_output = 0;
    celtic_view.show_flags = 43 | CELTIC_SHOW_NUGATORY;
    int w, h;
    std::vector<unsigned char> rgb = celtic_frame(&w, &h);
    graphics_test::write_ppm("celtic-4x3-design.ppm", w, h, rgb);
    int coloured = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
        if (rgb[i] != rgb[i + 1] || rgb[i] != rgb[i + 2]) coloured++;
    EXPECT_GT(coloured, 1000);  // the interlace in the paths' hues
}

}  // namespace

namespace {

// The page's object with this label (a button's or slider's label, a choice's first item).
PanelObject* page_object(const std::string& label, int nth = 0) {
    for (PanelObject* o = panel_object_list.first; o; o = o->next) {
        if (o->page_mask != 0x800000) continue;
        std::string text = o->type == PANEL_BUTTON   ? o->button()->label
                           : o->type == PANEL_SLIDER ? std::string(o->slider()->label)
                                                     : o->radio()->items.front();
        if (text == label && nth-- == 0) return o;
    }
    return nullptr;
}

TEST_F(CelticGl, ThePageObjectsAndTheirCallbacks) {
    run_panel_page_slot(PANEL_ENTER_CELTIC_MODE);  // what showing the page runs
    EXPECT_EQ(celtic_page.celtic_mode_on, 1);
    int objects = 0;
    for (PanelObject* o = panel_object_list.first; o; o = o->next) objects += o->page_mask == 0x800000;
    EXPECT_EQ(objects, 26);  // the rows of the page table
    PanelObject* show = page_object(" primary grid");
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->radio()->variable, &celtic_view.show_flags);
    EXPECT_EQ(show->radio()->items.size(), 7u);
    EXPECT_EQ(show->radio()->style, 1);
    PanelObject* symmetry = page_object(" left/right");
    ASSERT_NE(symmetry, nullptr);
    EXPECT_EQ(symmetry->radio()->style, 0);
    PanelObject* actions = page_object(" sradius = 0.3");
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->radio()->variable, &celtic_options.after_copy_actions);

    // "all" clears both kinds of breaklines and leaves an inactive cell inactive.
    ASSERT_EQ(create_grid(3, 1, kTagRect, 3, 0, 0), 1);
    celtic_cells[0].pbreak[1] = celtic_cells[1].pbreak[3] = 1;
    celtic_cells[1].mark[1] = celtic_cells[2].mark[3] = 1;
    celtic_cells[2].active = 0;
    PanelObject* all = page_object("all");
    ASSERT_NE(all, nullptr);
    capture_output = 1;
    all->button()->callback(all->button()->id);
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 4; k++) EXPECT_EQ(celtic_cells[i].pbreak[k] + celtic_cells[i].mark[k], 0);
    EXPECT_EQ(celtic_cells[2].active, 0);

    // The regular grid's sliders build only with auto create on; the create button always.
    PanelObject* ncols = page_object(" ncols");
    ASSERT_NE(ncols, nullptr);
    EXPECT_EQ(ncols->slider()->int_value, &celtic_options.regular_grid_cols);
    celtic_settings.rect_auto_create = 0;
    celtic_options.regular_grid_cols = 5;
    ncols->slider()->callback();
    EXPECT_EQ(celtic_grid.grid_cols, 3);
    page_object("create")->button()->callback(page_object("create")->button()->id);
    EXPECT_EQ(celtic_grid.grid_cols, 5);
    EXPECT_EQ(celtic_grid.grid_rows, 2);
    celtic_settings.rect_auto_create = 1;
    celtic_options.regular_grid_cols = 0;  // raised to 1
    ncols->slider()->callback();
    EXPECT_EQ(celtic_options.regular_grid_cols, 1);
    EXPECT_EQ(celtic_grid.grid_cols, 1);
    // The circular grid's: at least 3 cells round, the second create button.
    celtic_page.panel_ncircum = 2;
    page_object(" ncircum")->slider()->callback();
    EXPECT_EQ(celtic_page.panel_ncircum, 3);
    EXPECT_EQ(celtic_grid.grid_type, kTagCircGrid);
    EXPECT_EQ(celtic_grid.grid_cols, 3);
    celtic_options.regular_grid_cols = 4;
    capture_output = 0;
    run_panel_page_slot(PANEL_LEAVE_CELTIC_MODE);
    EXPECT_EQ(celtic_page.celtic_mode_on, 0);
    EXPECT_EQ(interaction_mode, 0);
}

}  // namespace
