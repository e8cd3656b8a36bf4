// The Edit page of the control panel: tool defaults, move and loop options, display controls, and
// the enter and leave actions that put edit mode's callbacks in and out; nap_seconds.
#include "ui/pages/edit_page.h"

#include <cstdio>

#include "core/output.h"
#include "core/parameters.h"
#include "core/timespec.h"
#include "dynamics/relax.h"
#include "model/knot_memory.h"
#include "render/overlays/info_overlay.h"
#include "render/overlays/specials.h"
#include "ui/windows/console.h"
#include "ui/modes/edit_mode.h"
#include "ui/modes/edit_overlay.h"
#include "ui/pages/main_pages.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/windows/windows.h"

// Lays out the Edit page once and ties its widgets to the tool defaults, loop settings, display
// parameters and movement constraints. Entering the page builds the widgets if needed, remembers
// the interaction mode, puts in the edit callbacks and loads the default tool; leaving restores
// the mode and takes the callbacks out. Both actions are reached through page slots filled at
// registration, and an entry has to come before its exit, which reads the mode that the entry
// saved.
static int switch_display_when_editing = 1;
static int mode_before_edit_page = 0;
// Kept so that move_comp_bead_callback can hide and show these two; null until the page is built,
// which is why the callback tests them.
PanelObject* roisize_slider = nullptr;
PanelObject* roidecay_slider = nullptr;
EditPageHooks edit_page_hooks;

static bool page_built = false;
// Gives the scenery slider a variable to edit when placed_object_scale is unbound.
static double scenery_scale_fallback = 1.0;

// The slider pointers go together with the flag: once the panel objects are discarded, the next
// move_comp_bead_callback would otherwise write through stale pointers.
void reset_edit_page() {
    page_built = false;
    roisize_slider = roidecay_slider = nullptr;
}

// The wait is the program clock's, in short sleeps rather than a spin.
void nap_seconds(double seconds) { wait_seconds(seconds); }

void edit_change_edit_mode(int old_value, int* value) {
    // Values up to 64 become the tool in use. A larger one is refused: the control goes back to
    // old_value and edit_tool keeps the tool it had.
    if (*value <= 64) {
        edit_tool = *value;
        set_tool_hover_function();
        return;
    }
    report_message("!not implemented yet");
    *value = old_value;
}

void move_comp_bead_callback(int, int* value) {
    // The region of influence sliders show for value 2 only; other values hide both.
    const int hidden = *value == 2 ? 0 : 1;
    if (roisize_slider) roisize_slider->hidden = hidden;
    if (roidecay_slider) roidecay_slider->hidden = hidden;
    redisplay_window(PANEL_WINDOW);
}

void abso_frac_callback(int, int* value) {
    print_format("\n\n *** Centre of the added loop will be offset by %.3f ", loop_offset);
    print_text(*value == 2 ? "times the radius of the loop.\n" : "absolute units (independent of the radius).\n");
}

static void edit_check_for_refresh(int, int*) {
    // Remembers the flags of the last redraw. Starting from -1 makes the first ordinary value
    // count as a change.
    static int last = -1;
    if (info_flags != last) {
        last = info_flags;
        redisplay_view_window();
    }
}

static void constraint_axes_changed(int old_value, int* value) { movement_constraint_callback1(old_value, *value); }
static void constraint_planes_changed(int old_value, int* value) { movement_constraint_callback2(old_value, *value); }
static void special_boxes_changed(int old_value, int* value) {
    frames_since_input = 0;
    // The new value goes first here, the reverse of the panel callback's own argument order.
    set_special_mode_from_control(*value, old_value, 1);
}

// Radio groups and check boxes: one row of 6.857 units per item.
static PanelObject* radio(int style, int* variable, const char* items, void (*cb)(int, int*), double x, double y,
                          double width) {
    // There is one item more than there are bars: " abso| frac" has one bar, so count is 2 and the
    // group is 13.714 units high.
    int count = 1;
    for (const char* p = items; *p; p++) count += *p == '|';
    return create_radio_button_in_subpanel(style, variable, items, cb, page_mask(PAGE_EDIT), -1, x, y, width,
                                           6.857 * count);
}

static PanelObject* slider(double* d, int* i, const char* label, void (*cb)(), double x, double y, double lo,
                           double hi) {
    const int flags = SLIDER_HORIZONTAL | SLIDER_LINEAR;
    // The length is chosen so that sliders end at x = 156 wherever they start: one at x = 50 is
    // 106 long.
    return create_slider(flags, d, i, label, cb, page_mask(PAGE_EDIT), x, y, 10, 156 - x, lo, hi);
}

static void label(const char* text, double x, double y) { create_label(text, page_mask(PAGE_EDIT), x, y, 40, 10); }

void add_edit_panel_objects() {
    if (page_built) return;
    page_built = true;
    const int E = page_mask(PAGE_EDIT);
    label("Edit", 4, 275);
    label("Region of", 4, 260);
    label("influence", 4, 254);
    roisize_slider = slider(nullptr, &params.roisize, " roisize", nullptr, 30, 263, 0, 15);
    roidecay_slider = slider(&params.roidecay, nullptr, " roidecay", nullptr, 30, 251, 0.05, 1.0);
    radio(0, &move_mode, " move components| move beads", move_comp_bead_callback, 4, 234, 50);
    radio(1, &prohibit_unsafe, " prohibit unsafeness", nullptr, 59, 242, 60);
    radio(1, &join_open_ends, " join open ends", nullptr, 59, 234, 60);
    label("Default operation:", 4, 223);
    radio(0, &default_edit_tool,
          " move bead/cyl - m| del bead/cyl - d| split cyl - s| add loop - u| length/angle - a| flex bead - f",
          edit_change_edit_mode, 4, 181.858, 48);
    label("Show:", 54.667, 223);
    radio(1, &info_flags, " help text| cylinder length| position| comp. handles| edge angle| turning angle",
          edit_check_for_refresh, 54.667, 181.858, 48);
    label("Movement constraint:", 105.333, 223);
    radio(0, &constraint_axes_choice, " none| x| y| z| r", constraint_axes_changed, 105.333, 188.715, 12);
    radio(0, &constraint_planes_choice, " xy| yz| zx", constraint_planes_changed, 119.047, 195.572, 12);
    label("Add loop constraints:", 4, 144.83);
    slider(nullptr, &loop_beads, " Nbead", nullptr, 25, 132.83, 3, 22);
    slider(&loop_edge_length, nullptr, " Edge len", nullptr, 25, 120.83, 0.3, 5.0);
    radio(0, &loop_offset_mode, " abso| frac", abso_frac_callback, 4, 105.33, 20);
    slider(&loop_offset, nullptr, " offset", nullptr, 25, 106.83, -2.0, 2.0);
    label("Display", 4, 94.83);
    const PackedColour second = pack_colour(0x44, 0xFF, 0x33, 0xFF);
    create_button(nullptr, panel_button_pressed, 102, "smooth tubes", nullptr, button_colour, second, E, 4, 82.83, 37,
                  10);
    create_button(nullptr, panel_button_pressed, 101, "beads & cyls", nullptr, button_colour, second, E, 43, 82.83, 37,
                  10);
    radio(1, &switch_display_when_editing, " change to b & c when editing", nullptr, 84, 82.83, 72);
    // These sliders edit the same parameters as those of the main page but have their own ranges:
    // bradius runs from 0.01 to 1.0 here, from 0.1 to 0.9 there.
    slider(&params.vscale, nullptr, " vscale", redisplay_if_dirty, 50, 68.83, 0.1, 2.0);
    slider(nullptr, &params.ncurve, " ncur", tube_resolution_slider_changed, 50, 56.83, 1, 10);
    slider(nullptr, &params.nsegments, " nseg", tube_resolution_slider_changed, 50, 44.83, 3, 12);
    slider(&params.cradius, nullptr, " cradius", redisplay_if_dirty, 50, 32.83, 0.02, 2.0);
    slider(&params.bradius, nullptr, " bradius", redisplay_if_dirty, 50, 20.83, 0.01, 1.0);
    // The address is taken when the page is built, so a hook bound later has no effect until
    // reset_edit_page and a new build.
    double* scenery = edit_page_hooks.placed_object_scale ? edit_page_hooks.placed_object_scale : &scenery_scale_fallback;
    slider(scenery, nullptr, " scenery", redisplay_view_window, 50, 8.83, 0.25, 4.0);
    radio(1, reinterpret_cast<int*>(&show_flags),
          " labels| axes| grid| orientation| attitude| tholders| energy| euler| acn| rog| sphere",
          special_boxes_changed, 4, 2.689, 44);
    // Runs the callback once by hand so that the region sliders start out matching move_mode.
    int mode = move_mode;
    move_comp_bead_callback(mode, &mode);
}

void edit_start() {
    // This goes through the ordinary button path, so it also makes 101 the last_button_id and ends
    // any run of repeated presses there.
    if (switch_display_when_editing) panel_button_pressed(101);
    add_edit_panel_objects();
    mode_before_edit_page = interaction_mode;
    set_interaction_mode(3);
    install_edit_callbacks(1);
    save_undo_state();
    // Defaults from 10001 up are replaced before the copy to edit_tool, so entering the page
    // cannot start with one of them.
    if (default_edit_tool >= 10001) default_edit_tool = TOOL_MOVE;
    edit_tool = default_edit_tool;
    set_tool_hover_function();
    update_movement_constraints();
}

// Undoes the mode and callback changes only; the drawing style and the chosen tool stay as the
// page left them.
void edit_finish() {
    set_interaction_mode(mode_before_edit_page);
    install_edit_callbacks(0);
}

void register_edit_page() {
    set_panel_page_slot(PANEL_EDIT_PAGE_ENTRY, edit_start);
    set_panel_page_slot(PANEL_EDIT_PAGE_EXIT, edit_finish);
}
