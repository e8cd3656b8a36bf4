// Owns the lattice engine's control-panel page (0x40000 with its Basic, Fancy, Demos and Load
// pages), its callbacks, and the panel side of the lattice command's hooks.
#include "ui/pages/clk_panel.h"

#include "core/files.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "lattice/bfacf_moves.h"
#include "lattice/clk_command.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/windows.h"

// Builds the cubic lattice page and passes its controls on to the lattice engine, partly as bfacf
// command lines and partly by direct calls. Sliders and boxes are bound to the engine's shared
// settings, so most callbacks merely tell the engine that a value has changed. register_clk_panel
// hooks the builder into the panel and gives the lattice code a way back to show the critical
// value, ask whether controls are shown and read the view width. The objects are built once, until
// reset_clk_panel forgets them.
constexpr int kClkPage = 0x40000;
// A mask of 1, 2 and 4, the Basic, Fancy and Demos pages. Controls made with it do not belong to
// the Load page, whose bit is 8.
constexpr int kClkFirstThree = 7;

static PanelObject* over_critical_label = nullptr;
static PanelObject* fine_z_slider = nullptr;
static bool panel_built = false;

// The label and the fine slider trade places: at or below the critical value the slider is usable
// and the label hidden, above it the reverse. The null tests matter because the hook is registered
// before the panel objects need exist.
static void show_critical_z(int at_or_below) {
    if (over_critical_label) over_critical_label->hidden = at_or_below;
    if (fine_z_slider) fine_z_slider->enabled = at_or_below;
}

// The codes are the ids given to the buttons in add_clk_panel_objects, so both places must change
// together.
void clk_panel_button(int code) {
    switch (code) {
    case 0: clk_z_changed(); break;
    case 1: execute_command_line("bfacf prob 0 1 0"); break;
    case 2: execute_command_line("bfacf prob 1 1 0"); break;
    case 3:
        // A nonzero guard refuses the request. The flag is set back to 0 so that the button bound
        // to it does not claim a run that never started.
        if (clk_engine_guard()) {
            clk_settings.running = 0;
            break;
        }
        execute_command_line(clk_settings.running ? "bfacf run" : "bfacf stop");
        break;
    case 4:
        execute_command_line("bfacf step 0");
        // A step is taken on demand, so the view has to be asked to show its result.
        request_view_redisplay();
        break;
    default: break;
    }
}

static void button_callback(int id) { clk_panel_button(id); }

static void clk_panel_energy_box(int value) {
    // The setting is kept even with no engine. If there is one, its own copy must be updated as
    // well, since the box changes only the setting.
    clk_settings.energy_filtering = value;
    if (clk_engine) clk_engine->energy_filter = value != 0;
}
static void energy_box_callback(int, int* variable) { clk_panel_energy_box(*variable); }

// The box has already changed show_bits, so the arguments of the wrapper are not needed and the
// bits are applied as a whole.
static void clk_panel_show_boxes() { clk_apply_show_bits(); }
static void show_boxes_callback(int, int*) { clk_panel_show_boxes(); }

void clk_panel_page_button(int value) { set_current_panel(kClkPage, value); }
static void method_callback(int, int*) { set_simulation_method(1); }
static void plot_callback(int, int*) { select_clk_plot_quantity(); }
static void z_slider_changed() { clk_z_changed(); }
static void probability_slider_changed() { clk_apply_probabilities(); }

// Only the pointers and the flag are dropped; the panel objects themselves are not destroyed here.
// The next call of add_clk_panel_objects then creates a full set again.
void reset_clk_panel() {
    over_critical_label = fine_z_slider = nullptr;
    panel_built = false;
}

void add_clk_panel_objects() {
    // The page slot may run more than once, and a second pass would duplicate the controls and
    // redirect the two saved pointers.
    if (panel_built) return;
    panel_built = true;
    const int P = kClkPage, S = kClkFirstThree;
    const int flags = SLIDER_HORIZONTAL | SLIDER_LINEAR;
    create_label_in_subpanel("Cubic Lattice Knots Basic", P, 1, 4, 275, 150, 10);
    create_label_in_subpanel("Cubic Lattice Knots Fancy", P, 2, 4, 275, 150, 10);
    create_label_in_subpanel("Cubic Lattice Knots Demos", P, 4, 4, 275, 150, 10);
    create_label_in_subpanel("Cubic Lattice Knots Load", P, 8, 4, 275, 150, 10);
    // Two sliders share clk_z and one callback. This one spans 0 to 1, while the next spreads 0 to
    // kClkCriticalZ over the same length of 150 for finer control.
    create_slider_in_subpanel(flags, &clk_z, nullptr, " z", z_slider_changed, P, S, 4, 18, 10, 150, 0, 1);
    fine_z_slider = create_slider_in_subpanel(flags, &clk_z, nullptr, " z", z_slider_changed, P, S, 4, 30, 10, 150, 0,
                                              kClkCriticalZ);
    over_critical_label = create_label_in_subpanel("over critical value", P, S, 24, 27.7, 100, 10);
    // Starts hidden because it lies over the fine slider's place; show_critical_z decides from
    // then on which of the two is in use.
    over_critical_label->hidden = 1;
    // These three write the probabilities themselves, and the shared callback then applies all of
    // them together, whichever one moved.
    create_slider_in_subpanel(flags, &clk_p_plus2, nullptr, " p(+2)", probability_slider_changed, P, S, 4, 42, 10, 150, 0, 1);
    create_slider_in_subpanel(flags, &clk_p_zero, nullptr, " p(0)", probability_slider_changed, P, S, 4, 54, 10, 150, 0, 1);
    create_slider_in_subpanel(flags, &clk_p_minus2, nullptr, " p(-2)", probability_slider_changed, P, S, 4, 66, 10, 150, 0, 1);
    create_label_in_subpanel("set probs: ", P, S, 4, 75.7, 24, 10);
    const PackedColour on = pack_colour(200, 200, 200), off = pack_colour(120, 120, 120);
    create_button_in_subpanel(nullptr, button_callback, 0, "from z", "from z", on, off, P, S, 28, 78, 27, 10);
    create_button_in_subpanel(nullptr, button_callback, 1, "0 only", "0 only", on, off, P, S, 57, 78, 27, 10);
    create_button_in_subpanel(nullptr, button_callback, 2, "reduce", "reduce", on, off, P, S, 86, 78, 27, 10);
    create_radio_button_in_subpanel(1, &clk_settings.energy_filtering, " energy", energy_box_callback, P, S, 115, 78, 40, 10);
    create_slider_in_subpanel(flags, &clk_settings.nap, nullptr, " nap", nullptr, P, S, 4, 90, 10, 150, -0.1, 1.5);
    // A logarithmic scale needs a lower end above 0. Across 1 to 1e6 the middle of the travel
    // stands for 1000, so small and huge steps can both be set.
    create_slider_in_subpanel(SLIDER_HORIZONTAL | SLIDER_LOG, nullptr, &clk_settings.step_size, " step size", nullptr, P, S, 4, 102, 10, 150, 1, 1e6);
    create_button_in_subpanel(nullptr, button_callback, 4, "step", "step", on, off, P, S, 4, 114, 27, 10);
    create_button_in_subpanel(&clk_settings.running, button_callback, 3, "stop", "run", on, off, P, S, 33, 114, 27, 10);
    create_label_in_subpanel("Show:", P, S, 4, 161, 50, 10);
    create_label_in_subpanel("Simulation method:", P, S, 58, 161, 50, 10);
    create_label_in_subpanel("Plot:", P, S, 112, 161, 40, 10);
    create_radio_button_in_subpanel(1, &clk_settings.show_bits, " knot| occupied| empty| length | R of G| ACN / space writhe",
                                    show_boxes_callback, P, S, 4, 126.715, 50, 30);
    create_radio_button_in_subpanel(0, &clk_settings.method, " BFACF | KJC | move 0", method_callback, P, S, 58, 147.286, 50,
                                    12);
    create_radio_button_in_subpanel(0, &clk_settings.plot_quantity, " nothing| length| R of G| ACN| swrithe| entropy| stos| vtos",
                                    plot_callback, P, S, 112, 113.001, 45, 45);
    // As a sub-page mask, -1 has all bits set, so these buttons stay in reach whichever sub-page
    // is shown. The id is the bit of the page to switch to.
    create_button_in_subpanel(nullptr, clk_panel_page_button, 1, "CLK Basic", "CLK Basic", on, off, P, -1, 4, 4, 36, 10);
    create_button_in_subpanel(nullptr, clk_panel_page_button, 2, "CLK Fancy", "CLK Fancy", on, off, P, -1, 42, 4, 36, 10);
    create_button_in_subpanel(nullptr, clk_panel_page_button, 4, "CLK Demos", "CLK Demos", on, off, P, -1, 80, 4, 36, 10);
    create_button_in_subpanel(nullptr, clk_panel_page_button, 16, "CLK NEW!!", "CLK NEW!!", on, off, P, -1, 118, 4, 36, 10);
    // The quiet flag covers just this one call that sets the starting probabilities, and must
    // return to 0 or later changes would stay quiet too.
    clk_probabilities_quiet = 1;
    clk_set_move_probabilities(clk_engine, 1, 1, 0);
    clk_probabilities_quiet = 0;
    clk_show_critical_value();
    // The temporary string behind c_str lives until the end of the full statement, so the pointer
    // is valid during the call but must not be kept. The first argument differs per script and
    // does not follow the order of these lines.
    execute_formatted_command("tfunc .5 \"%s\"", home_script_line("bfacf/init-load.qxs").c_str());
    execute_formatted_command("tfunc .2 \"%s\"", home_script_line("bfacf/init-basic.qxs").c_str());
    execute_formatted_command("tfunc .1 \"%s\"", home_script_line("bfacf/init-boxes.qxs").c_str());
    execute_formatted_command("tfunc .3 \"%s\"", home_script_line("bfacf/init-demos.qxs").c_str());
}

// Counts a panel that is wanted but not yet created as shown, as well as one that exists.
static bool panel_on() { return panel_wanted != 0 || control_panel_exists != 0; }
// Read from the window table at each call rather than stored, so the lattice code gets the width
// currently recorded there.
static int view_width() { return window_table[VIEW_WINDOW].width; }

// Only stores function pointers and creates no objects, so it can run before the panel exists.
// Building waits until the lattice page slot is run.
void register_clk_panel() {
    set_panel_page_slot(PANEL_ADD_LATTICE_PAGES, add_clk_panel_objects);
    clk_hooks.show_critical_z = show_critical_z;
    clk_hooks.controls_shown = panel_on;
    clk_hooks.view_width = view_width;
}
