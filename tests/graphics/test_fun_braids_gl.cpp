// The Braids page in the open control panel (its buttons' callbacks and the sliders' knobs) and the 6/49 scene with windows: the oracle in the idle loop and the pick.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/parameters.h"
#include "core/sound_signals.h"
#include "graphics_support.h"
#include "model/knot_arrays.h"
#include "tests/unit/output_capture.h"
#include "ui/pages/braid_page.h"
#include "ui/pages/construction_pages.h"
#include "ui/views/fun_scenes.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_window.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pump;

constexpr int kBraidsPage = 0x80000;

PanelObject* braid_object(int type, const char* label);

bool braids_page_ready() {
    if (!display_ready()) return false;
    gl_test::open_panel_once();
    reset_braid_page();
    if (knot.bead_capacity < 12000) allocate_beads(12000, 1);
    if (knot.component_capacity < 60) allocate_components(60, 1);
    CaptureOutput quiet;
    if (!braid_object(PANEL_BUTTON, "reset")) build_constructions_page();
    show_panel_page(PAGE_CONS);
    // One drawing of the panel lays the objects out (their hit boxes).
    glutSetWindow(window_table[PANEL_WINDOW].id);
    draw_control_panel();
    select_view_window();
    pump();
    return true;
}

PanelObject* braid_object(int type, const char* label) {
    for (PanelObject* o = panel_object_list.first; o; o = o->next) {
        if (o->type != type || o->page_mask != kBraidsPage) continue;  // not the tab rows' buttons
        if (type == PANEL_BUTTON && o->button()->label == label) return o;
        if (type == PANEL_SLIDER && std::string(o->slider()->label) == label) return o;
    }
    return nullptr;
}

// A press as the panel delivers it: the button's callback with its id.
void press(PanelObject* o) { o->button()->callback(o->button()->id); }

}  // namespace

TEST(FunBraidsGl, BraidsPageClicksAndSliderKnobs) {
    if (!braids_page_ready()) GTEST_SKIP() << "no display";
    PanelObject* reset = braid_object(PANEL_BUTTON, "reset");
    PanelObject* a = braid_object(PANEL_BUTTON, "a");
    PanelObject* c = braid_object(PANEL_BUTTON, "c");
    PanelObject* strings = braid_object(PANEL_SLIDER, " nstrings");
    PanelObject* columns = braid_object(PANEL_SLIDER, " ngens");
    ASSERT_TRUE(reset && a && c && strings && columns);
    CaptureOutput out;
    EXPECT_EQ(reset->enabled, 0);  // drawn disabled, and the panel ignores its clicks
    EXPECT_EQ(braid_page.initialised, 0);
    press(a);
    EXPECT_NE(out.take().find("\nBraiding initialized.\n\n"), std::string::npos);
    EXPECT_EQ(braid_page.length, 1);
    press(c);
    EXPECT_EQ(braid_page.strings, 4);
    EXPECT_NEAR(strings->slider()->t, (4 - 2) / 10.0, 1e-9);  // the knob moved with the strings
    EXPECT_EQ(knot.component_count, 4);
    for (int k = 0; k < 9; k++) press(a);
    EXPECT_EQ(braid_page.length, 11);
    EXPECT_EQ(braid_page.columns, 11);
    EXPECT_NEAR(columns->slider()->t, (11 - 1) / 21.0, 1e-9);
    EXPECT_EQ(knot.component_count, 4);
}

TEST(FunBraidsGl, LotterySceneRunsTheOracleFromTheIdleLoopUntilThePick) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    // The scene sets its own scale and colours, turns the view orthographic, turns the mouse off
    // in the view (trackmouse off) and binds the keys space and m: the tests after it find the
    // parameters, the projection, the mouse and the keys they had.
    struct KeepView {
        Parameters saved_params = params;
        int kind = projection_kind;
        ~KeepView() {
            params = saved_params;
            projection_kind = kind;
            reset_ortho_persp();
            execute_command_line("trackmouse on");
            execute_command_line("bindkey \" \" \"\"");
            execute_command_line("bindkey m \"\"");
        }
    } keep_view;
    add_search_dirs(QX_SOURCE_HOME "/tables", "r");
    std::vector<int> notes;
    std::vector<std::string> spoken;
    static std::vector<int>* note_log;
    static std::vector<std::string>* speech_log;
    note_log = &notes;
    speech_log = &spoken;
    const SoundSignals saved_sound = sound_signals;
    sound_signals = SoundSignals();
    sound_signals.note = [](int n, int) { note_log->push_back(n); };
    sound_signals.say_text = [](const char* t) { speech_log->emplace_back(t); };
    params.par0 = params.par1 = 0;
    CaptureOutput out;
    execute_command_line("Fun 6/49");
    ASSERT_EQ(knot.component_count, 49);
    EXPECT_EQ(current_idle_callback(), &oracle_draw);
    for (int k = 0; k < 4; k++) {
        run_idle_callback();
        pump();
    }
    EXPECT_EQ(lottery.consultations, 4);
    EXPECT_EQ(notes.size(), 4u * 6);
    // The space bar is bound to the pick.
    execute_command_line("Fun 6/49 pick");
    EXPECT_NE(current_idle_callback(), &oracle_draw);
    EXPECT_EQ(spoken.size(), 7u);
    EXPECT_NE(out.take().find("oracle was consulted 4 times"), std::string::npos);
    sound_signals = saved_sound;
    execute_command_line("delete all");
}
