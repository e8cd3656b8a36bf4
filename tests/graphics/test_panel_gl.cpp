// The control-panel window under a display: its size from the screen, its colours read back with
// glReadPixels, and presses and drags through its own GLUT mouse callbacks in pixels.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/parameters.h"

#include "core/runtime.h"
#include "gl_display.h"
#include "ui/panel/panel.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_interaction.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_window.h"
#include "ui/events/modifiers.h"
#include "ui/windows/windows.h"

namespace {

using gl_test::display_ready;
using gl_test::pump;

double slider_value = 5;
PanelObject* slider = nullptr;
int radio_value = 1, toggle_state = 0;
PanelObject* radio = nullptr;
PanelObject* toggle = nullptr;

// The panel opened once for the whole program, with one linear slider (0..10) on the main page.
// Another test of the process may have opened the panel first: the objects are added to it then.
bool panel_ready() {
    if (!display_ready()) return false;
    gl_test::open_panel_once();
    if (!slider) {
        slider = create_slider(130, &slider_value, nullptr, "len", nullptr, 1, 0, 100, 10, 160, 0, 10);
        radio = create_radio_button(0, &radio_value, " a| b| c", 1, 10, 150, 40, 30);
        toggle = create_button(&toggle_state, nullptr, 0, "On", "Off", 0xff0000ff, 0xffff0000, 1, 80, 150, 30, 10);
        show_panel_page(1);
        pump();
    }
    // The tests read the main page: another test of the process may have left the panel on its own.
    if (current_panel_page != 1) {
        show_panel_page(1);
        pump();
    }
    return true;
}

// Pixels of the panel window (x from the left, y from the top) of a point in panel units.
void units_to_pixels(double x, double y, int* px, int* py) {
    const WindowRecord& p = window_table[PANEL_WINDOW];
    *px = static_cast<int>(std::lround(x / p.unit_per_pixel_x));
    *py = p.height - static_cast<int>(std::lround(y / p.unit_per_pixel_y));
}

// Draws the panel and reads the colour at a point in panel units.
PackedColour colour_at(double x, double y) {
    glutSetWindow(window_table[PANEL_WINDOW].id);
    glDrawBuffer(GL_FRONT);
    draw_control_panel();
    glutSetWindow(window_table[PANEL_WINDOW].id);
    glFinish();
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_FRONT);
    const WindowRecord& p = window_table[PANEL_WINDOW];
    int px = static_cast<int>(x / p.unit_per_pixel_x), py = static_cast<int>(y / p.unit_per_pixel_y);
    unsigned char rgb[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(px, py, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    select_view_window();
    return pack_colour(rgb[0], rgb[1], rgb[2]);
}

TEST(GraphicsPanel, WindowSizeAndProjectionFollowTheScreen) {
    if (!panel_ready()) GTEST_SKIP() << "no display";
    PanelGeometry g = panel_window_geometry(screen_pixels.width, screen_pixels.height, panel_offset);
    int w = std::min(g.width, 428), h = g.width > 428 || g.height > 825 ? 825 : g.height;
    const WindowRecord& p = window_table[PANEL_WINDOW];
    EXPECT_EQ(p.open, 1);
    EXPECT_STREQ(p.name, "cpanel");
    EXPECT_EQ(p.width, w);
    EXPECT_EQ(p.height, h);
    EXPECT_NEAR(p.extent_max_x, 160.0 / g.width * w, 1e-9);
    EXPECT_NEAR(p.unit_per_pixel_x, p.extent_max_x / w, 1e-9);
    EXPECT_EQ(current_panel_page, 1);
    EXPECT_EQ(tab_pairs.size(), 14u);
}

TEST(GraphicsPanel, BackgroundKnobAndDimmedKnobColours) {
    if (!panel_ready()) GTEST_SKIP() << "no display";
    slider_value = 5;
    refresh_panel_sliders();
    const PanelSlider* s = slider->slider();
    double kx = s->knob_x + s->knob_width / 2, ky = s->knob_y + s->knob_height / 2;
    EXPECT_EQ(colour_at(80, 40), pack_colour(0x00, 0x00, 0x33));
    EXPECT_EQ(colour_at(kx, ky), pack_colour(0x00, 0x77, 0xbb));
    panel_mouse_enabled = 0;
    EXPECT_EQ(colour_at(kx, ky), pack_colour(0x00, 0x3b, 0x5d));
    panel_mouse_enabled = 1;
    // Disabled: the ghost colour, translucent over the background.
    slider->enabled = 0;
    PackedColour ghost = colour_at(kx, ky);
    slider->enabled = 1;
    EXPECT_NE(ghost, pack_colour(0x00, 0x77, 0xbb));
    EXPECT_NE(ghost, pack_colour(0x00, 0x00, 0x33));
}

TEST(GraphicsPanel, DragsThroughTheWindowCallbacksAlsoWhenTurned) {
    if (!panel_ready()) GTEST_SKIP() << "no display";
    set_modifier_override(0);  // the callbacks are called directly, outside GLUT's input events
    const WindowRecord& p = window_table[PANEL_WINDOW];
    double cx = p.extent_max_x / 2, cy = p.extent_max_y / 2;
    for (double angle : {0.0, 180.0}) {
        set_panel_angle_degrees(angle);
        slider_value = 5;
        refresh_panel_sliders();
        const PanelSlider* s = slider->slider();
        double kx = s->knob_x + s->knob_width / 2, ky = s->knob_y + s->knob_height / 2;
        // Where the drawing puts a point of the panel: turned about the centre.
        auto drawn = [&](double x, double y, int* px, int* py) {
            double a = angle * M_PI / 180, dx = x - cx, dy = y - cy;
            units_to_pixels(cx + std::cos(a) * dx - std::sin(a) * dy, cy + std::sin(a) * dx + std::cos(a) * dy, px, py);
        };
        int px, py, qx, qy;
        drawn(kx, ky, &px, &py);
        drawn(kx + 0.2 * (s->travel[1] - s->travel[0]), ky, &qx, &qy);
        control_panel_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, px, py);
        EXPECT_EQ(panel_drag_state, PANEL_SLIDER_GRABBED) << angle;
        control_panel_motion(qx, qy);
        control_panel_mouse(GLUT_LEFT_BUTTON, GLUT_UP, qx, qy);
        EXPECT_NEAR(slider_value, 7, 0.1) << angle;
        EXPECT_EQ(panel_drag_state, PANEL_IDLE);
    }
    set_panel_angle_degrees(0);
    set_modifier_override(-1);
}

TEST(GraphicsPanel, TypedValueThroughTheWindowKeyboard) {
    if (!panel_ready()) GTEST_SKIP() << "no display";
    set_modifier_override(0);
    reset_panel_interaction();
    const PanelRect& v = slider->slider()->value_box;
    int px, py;
    units_to_pixels(v.x + v.width / 2, v.y + v.height / 2, &px, &py);
    for (int i = 0; i < 2; i++) {
        control_panel_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, px, py);
        control_panel_mouse(GLUT_LEFT_BUTTON, GLUT_UP, px, py);
    }
    ASSERT_EQ(panel_drag_state, PANEL_VALUE_ENTRY);
    // The entry box is drawn white over the value box.
    EXPECT_EQ(colour_at(v.x + v.width - 1, v.y + 1), pack_colour(0xff, 0xff, 0xff));
    while (value_entry.length) control_panel_keyboard(8, 0, 0);
    for (const char* k = "3.25\r"; *k; k++) control_panel_keyboard(static_cast<unsigned char>(*k), 0, 0);
    EXPECT_EQ(slider_value, 3.25);
    EXPECT_EQ(panel_drag_state, PANEL_IDLE);
    set_modifier_override(-1);
}

// The panel's own X window, for xdotool.
std::string panel_x_window() {
    char command[160];
    std::snprintf(command, sizeof command,
                  "xdotool search --pid %d --name 'Quixoran Control Panel' 2>/dev/null", static_cast<int>(getpid()));
    std::string id;
    if (FILE* p = popen(command, "r")) {
        char line[64];
        if (std::fgets(line, sizeof line, p)) id = line;
        pclose(p);
    }
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
}

// Runs xdotool on the panel window and lets GLUT deliver the events.
void xdo(const std::string& window, const std::string& actions) {
    std::string line = "xdotool " + actions;
    for (size_t at; (at = line.find("W ")) != std::string::npos;) line.replace(at, 2, window + " ");
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
    for (int i = 0; i < 40; i++) {
        glutMainLoopEvent();
        usleep(5000);
    }
}

std::string at(double x, double y) {
    int px, py;
    units_to_pixels(x, y, &px, &py);
    return "mousemove --window W " + std::to_string(px) + " " + std::to_string(py) + " ";
}

TEST(GraphicsPanel, DrivenFromOutsideWithXdotool) {
    if (!panel_ready()) GTEST_SKIP() << "no display";
    if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "no xdotool";
    std::string w = panel_x_window();
    ASSERT_FALSE(w.empty());
    reset_panel_interaction();
    slider_value = 5;
    refresh_panel_sliders();
    const PanelSlider* s = slider->slider();
    double kx = s->knob_x + s->knob_width / 2, ky = s->knob_y + s->knob_height / 2;
    double step = 0.2 * (s->travel[1] - s->travel[0]);
    // A drag of the knob by a fifth of its travel.
    xdo(w, at(kx, ky) + "mousedown 1 " + at(kx + step, ky) + "mouseup 1");
    EXPECT_NEAR(slider_value, 7, 0.1);
    // A press on the track beside the knob does not move it.
    usleep(300000);
    xdo(w, at(10, ky) + "click 1");
    EXPECT_NEAR(slider_value, 7, 0.1);
    // A double-click on the value box opens the entry; typed keys replace the value.
    usleep(300000);
    const PanelRect& v = s->value_box;
    xdo(w, at(v.x + v.width / 2, v.y + v.height / 2) + "click --repeat 2 --delay 60 1");
    ASSERT_EQ(panel_drag_state, PANEL_VALUE_ENTRY);
    xdo(w, "key --window W BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
    xdo(w, "type --window W -- -1.5");
    EXPECT_STREQ(value_entry.text, "-1.5");
    xdo(w, "key --window W Return");
    EXPECT_EQ(slider_value, -1.5);
    // Radio item c (the bottom row) and the toggle button.
    xdo(w, at(15, 155) + "click 1");
    EXPECT_EQ(radio_value, 4);
    xdo(w, at(95, 155) + "click 1");
    EXPECT_EQ(toggle_state, 1);
    xdo(w, at(95, 155) + "mousedown 1 " + at(95, 120) + "mouseup 1");
    EXPECT_EQ(toggle_state, 1);
}

TEST(GraphicsPanel, ControlVInTheEntryRunsThePasteboard) {
    if (!panel_ready()) GTEST_SKIP() << "no display";
    if (std::system("command -v xdotool > /dev/null && command -v xclip > /dev/null") != 0)
        GTEST_SKIP() << "no xdotool or xclip";
    std::string w = panel_x_window();
    ASSERT_FALSE(w.empty());
    ASSERT_EQ(std::system("printf 'cfat = 0.625' | xclip -selection clipboard -loops 1 > /dev/null 2>&1"), 0);
    reset_panel_interaction();
    start_value_entry(slider);
    xdo(w, "key --window W ctrl+v");
    EXPECT_EQ(params.cfat, 0.625);
    xdo(w, "key --window W Escape");
    EXPECT_EQ(panel_drag_state, PANEL_IDLE);
}

}  // namespace
