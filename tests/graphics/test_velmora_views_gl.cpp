// The Velmora four-view display's mouse handling on the live view window: a label runs its command
// only when the button goes down and up on it; a press elsewhere drags the common zoom. Skipped
// without a display.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "core/command.h"
#include "model/knot_memory.h"
#include "graphics_support.h"
#include "tangles/tangle_services.h"
#include "ui/modes/modes.h"
#include "ui/views/velmora_views.h"
#include "ui/windows/windows.h"
#include "velmora/velmora_state.h"

namespace {

using graphics_test::display_ready;

// One fake label, the rectangle 100..200 x 100..140 in window pixels.
int highlight = -1;
void* fake_label_at(int x, int y) { return x >= 100 && x <= 200 && y >= 100 && y <= 140 ? &highlight : nullptr; }
void fake_set_highlight(void*, int h) { highlight = h; }
const char* fake_command(void*) { return "tsolver option rat"; }

struct VelmoraGl : ::testing::Test {
    // The program's own label hooks come back after: the pixel tests draw and click real labels.
    VelmoraLabelHooks wired{};
    // So does the tool's state (the fake label's clicks change it).
    VelmoraState saved;
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        wired = installed_velmora_label_hooks();
        saved = velmora_state;
        install_velmora_label_hooks({fake_label_at, fake_set_highlight, fake_command, nullptr});
        execute_command_line("tsolver legacy 0");
        execute_command_line("tsolver 1 1 5 2");
    }
    void TearDown() override {
        if (!display_ready()) return;
        install_velmora_label_hooks(wired);
        velmora_state = saved;
        set_interaction_mode(0);
    }
};

TEST_F(VelmoraGl, LabelRunsOnlyOnPressAndReleaseOverIt) {
    velmora_state.cat_rat = 1;
    velmora_passive_motion_function(150, 120);
    EXPECT_EQ(highlight, 1);
    velmora_mouse_function(GLUT_LEFT_BUTTON, GLUT_DOWN, 150, 120);
    EXPECT_EQ(highlight, 2);
    velmora_motion_function(300, 300);
    EXPECT_EQ(highlight, 3);
    velmora_mouse_function(GLUT_LEFT_BUTTON, GLUT_UP, 300, 300);
    EXPECT_EQ(velmora_state.cat_rat, 1) << "released off the label";
    EXPECT_EQ(highlight, 0);
    velmora_passive_motion_function(150, 120);
    velmora_mouse_function(GLUT_LEFT_BUTTON, GLUT_DOWN, 150, 120);
    velmora_motion_function(160, 125);
    velmora_mouse_function(GLUT_LEFT_BUTTON, GLUT_UP, 160, 125);
    EXPECT_EQ(velmora_state.cat_rat, 2);
    EXPECT_EQ(highlight, 0);
}

TEST_F(VelmoraGl, PressOffTheLabelsDragsTheZoom) {
    velmora_passive_motion_function(400, 400);
    velmora_zoom = 0.35;
    velmora_mouse_function(GLUT_RIGHT_BUTTON, GLUT_DOWN, 400, 400);
    velmora_motion_function(700, 400);
    EXPECT_NEAR(velmora_zoom, 0.7, 1e-9);
    velmora_mouse_function(GLUT_RIGHT_BUTTON, GLUT_UP, 700, 400);
}

}  // namespace
