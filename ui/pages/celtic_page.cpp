// Owns the Celtic page of the control panel and the mode switch around it: what entering pushes
// (GL matrices, the view scale) leaving pops, and only then, so the stacks stay balanced.
#include "ui/pages/celtic_page.h"

#include <GL/freeglut.h>

#include "celtic/celtic_callbacks.h"
#include "celtic/celtic_copy.h"
#include "celtic/celtic_edit.h"
#include "celtic/celtic_grid.h"
#include "celtic/celtic_paths.h"
#include "celtic/celtic_services.h"
#include "celtic/celtic_view_settings.h"
#include "core/command.h"
#include "core/files.h"
#include "core/parameters.h"
#include "core/view_requests.h"
#include "ui/windows/console.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/windows.h"

// Switches the view window between the 3-D scene and the Celtic drawing, and builds the page whose
// controls create grids, clear breaklines and rebuild knot paths. Entering saves the view scale,
// pushes the GL matrices and installs the Celtic projection; leaving undoes this and remembers the
// Celtic scale for next time. The flags in celtic_page make repeated calls harmless and record
// which steps really took place. Grid controls write into shared options and settings, and
// create_grid_from_panel reads these when a button is pressed or auto create is on.
CelticPageState celtic_page;
CelticPortalHooks celtic_portal_hooks = {};

namespace {

constexpr int kCelticPage = page_mask(PAGE_CELTIC);  // 0x800000
constexpr int kSliderFlags = SLIDER_HORIZONTAL | SLIDER_LINEAR;

void redisplay_view(int, int*) { redisplay_window(VIEW_WINDOW); }

// A new grid is always redrawn, but its knot paths are built only with the auto box on. Otherwise
// they wait for the diagram button.
void rebuild_after_new_grid() {
    redisplay_window(VIEW_WINDOW);
    if (celtic_settings.auto_complete) build_knot_paths(nullptr, nullptr);
}

}  // namespace

// Compares the whole mask for equality, so a panel value with further bits set would not count as
// the Celtic page.
bool celtic_page_shown() { return current_panel_page == kCelticPage; }

// Action 1, 2, 3: clear primary, secondary or both breaklines; 7 rebuild the paths; 9 copy.
static void celtic_panel_button(int action) {
    switch (action) {
        case 1:
        case 2:
        // The action number doubles as the argument of clear_breaklines, so the ids given to the
        // three clear buttons must stay 1, 2 and 3.
        case 3: clear_breaklines(action); break;
        case 7:
            build_knot_paths(nullptr, nullptr);
            redisplay_window(VIEW_WINDOW);
            break;
        case 9: celtic_copy_to_arena(); break;
        default: break;
    }
}

static void create_grid_from_panel(int which) {
    CelticOptions& o = celtic_options;
    // The regular grid takes its size from celtic_options, the circular one from celtic_page,
    // which also supplies the inner radius.
    if (which == 0) create_grid(o.regular_grid_cols, o.regular_grid_rows, kTagRect, 4, 0.0, 0.0);
    else create_grid(celtic_page.panel_ncircum, celtic_page.panel_nradial, kTagCirc, 4, celtic_page.panel_inner_radius, 0.0);
    rebuild_after_new_grid();
}

static void regular_grid_slider_changed() {
    // The slider has already stored its value when this runs, so it is corrected in place before a
    // grid can be made from it.
    if (celtic_options.regular_grid_cols < 1) celtic_options.regular_grid_cols = 1;
    if (celtic_options.regular_grid_rows < 1) celtic_options.regular_grid_rows = 1;
    if (celtic_settings.rect_auto_create) create_grid_from_panel(0);
}

// The two radius sliders use this callback as well, so moving them also makes a new circular grid
// when auto create is on. A ring is kept to at least 3 cells around and 1 across: a count of 2
// becomes 3 before create_grid sees it.
static void circular_grid_slider_changed() {
    if (celtic_page.panel_ncircum < 3) celtic_page.panel_ncircum = 3;
    if (celtic_page.panel_nradial < 1) celtic_page.panel_nradial = 1;
    if (celtic_settings.circ_auto_create) create_grid_from_panel(1);
}

static void create_button_pressed(int which) { create_grid_from_panel(which); }

static void build_celtic_page() {
    // The objects are made once and outlive leaving the mode; building them on each entry would
    // put duplicates on the page.
    if (celtic_page.page_built) return;
    celtic_page.page_built = 1;
    // Standing behind the same flag, this slot also runs just once, on the first entry into Celtic
    // mode.
    run_panel_page_slot(PANEL_BUILD_SKETCH_PAGE);
    const int P = kCelticPage;
    const PackedColour on = button_colour, off = 0xFF33FF44;
    CelticOptions& o = celtic_options;
    CelticSettings& s = celtic_settings;
    create_label("Celtic knotting", P, 4, 275, 40, 10);
    create_label("Show:", P, 4, 263, 40, 10);
    // The boxes change show_flags directly, so the callback only has to ask for a redraw.
    create_radio_button_in_subpanel(1, &celtic_view.show_flags,
                                    " primary grid| secondary grid| tertiary grid| breaklines| knot path centreline|"
                                    " knot interlace| nugatory xings",
                                    redisplay_view, P, 1, 4, 226.6, 5, 36.4);
    create_button(nullptr, celtic_panel_button, 7, "diagram", nullptr, on, off, P, 59, 250.6, 25, 10);
    create_radio_button_in_subpanel(1, &s.auto_complete, " auto", nullptr, P, 1, 88, 250.6, 7, 7);
    create_label("Clear breaklines:", P, 59, 240.6, 4, 10);
    create_button(nullptr, celtic_panel_button, 3, "all", nullptr, on, off, P, 59, 230.6, 13, 10);
    create_button(nullptr, celtic_panel_button, 1, "prim", nullptr, on, off, P, 76, 230.6, 13, 10);
    create_button(nullptr, celtic_panel_button, 2, "sec", nullptr, on, off, P, 93, 230.6, 13, 10);
    create_label("Apply symmetry:", P, 117, 259.6, 40, 10);
    create_radio_button_in_subpanel(0, &o.symmetry_choice, " left/right| top/bottom| C4| D4", redisplay_view, P, 1,
                                    117, 238.8, 5, 20.8);
    create_label("Regular grid", P, 4, 210.3, 40, 10);
    create_radio_button_in_subpanel(1, &s.rect_auto_create, " auto create", nullptr, P, 1, 51.18, 210.3, 8, 8);
    create_button(nullptr, create_button_pressed, 0, "create", nullptr, on, off, P, 33, 210.3, 16.18, 10);
    create_slider(kSliderFlags, nullptr, &o.regular_grid_cols, " ncols", regular_grid_slider_changed, P, 4, 198.3, 10, 74, 1, 6);
    create_slider(kSliderFlags, nullptr, &o.regular_grid_rows, " nrows", regular_grid_slider_changed, P, 82, 198.3, 10, 74, 1, 6);
    create_label("Circular grid", P, 4, 184.3, 40, 10);
    create_radio_button_in_subpanel(1, &s.circ_auto_create, " auto create", nullptr, P, 1, 51.18, 184.3, 8, 8);
    create_button(nullptr, create_button_pressed, 1, "create", nullptr, on, off, P, 33, 184.3, 16.18, 10);
    create_slider(kSliderFlags, nullptr, &celtic_page.panel_ncircum, " ncircum", circular_grid_slider_changed, P, 4,
                  172.3, 10, 74, 3, 6);
    create_slider(kSliderFlags, nullptr, &celtic_page.panel_nradial, " nradial", circular_grid_slider_changed, P, 82,
                  172.3, 10, 74, 1, 6);
    // The radii are doubles and go in the second argument, while the integer counts above use the
    // third. The unused one is null.
    create_slider(kSliderFlags, &celtic_page.panel_inner_radius, nullptr, " innerR", circular_grid_slider_changed, P, 4,
                  160.3, 10, 74, 1, 2);
    create_slider(kSliderFlags, &s.radial_increment, nullptr, " incrR", circular_grid_slider_changed, P, 82, 160.3, 10,
                  74, 1, 2);
    create_button(nullptr, celtic_panel_button, 9, "copy to arena", nullptr, on, off, P, 4, 64.3, 48, 10);
    create_label("After copying to arena:", P, 4, 52.5, 60, 10);
    create_radio_button_in_subpanel(1, &o.after_copy_actions, " sradius = 0.3| scale 2| ago 15", nullptr, P, 1, 4, 34.5,
                                    30, 18);
    // Read last, once the page's own controls exist.
    read_home_script("CelticGridExamples.qxs");
}

void enter_celtic_mode() {
    CelticPageState& st = celtic_page;
    // A second entry would overwrite the saved 3-D scale with the Celtic one and push the matrices
    // again, so it stops here.
    if (st.celtic_mode_on) return;
    st.celtic_mode_on = 1;
    // The portal is marked as made only if the hook was there to make it, so a later entry tries
    // again once the hook is filled.
    if (!st.portal_made && celtic_portal_hooks.add_portal) {
        celtic_portal_hooks.add_portal("celtic", 1, kCelticPage, 80, 4, 75, 75);
        st.portal_made = 1;
    }
    // Must come before the Celtic scale is set below, as this is the only copy of the 3-D scale
    // that leaving can restore.
    st.saved_view_scale = params.vscale;
    if (celtic_portal_hooks.set_portal_vscale) celtic_portal_hooks.set_portal_vscale("celtic", params.vscale);
    build_celtic_page();
    set_interaction_mode(17);
    celtic_settings.grid_in_use = 1;
    if (view_window_live()) {
        // GL and glutGet act on the current window, so the view window is selected before its
        // matrices are pushed and its size is read.
        select_view_window();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        // Recorded only when the pushes happened. OpenGL guarantees a projection stack of just two
        // levels, so a push left without its pop could overflow on the next entry.
        st.matrices_pushed = 1;
        celtic_reshape_function(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
        glDisable(GL_LIGHTING);
        redisplay_window(VIEW_WINDOW);
    }
    // An existing grid is kept, so work survives leaving and coming back. Only an entry without
    // cells starts with a 4 by 2 regular grid.
    if (!celtic_cells) create_grid(4, 2, kTagRect, 4, 0.0, 0.0);
    execute_command_line("untran");
    // The first entry finds the negative start value and uses 1.5. If the user then zooms to 2 and
    // leaves, the next entry starts at 2.
    params.vscale = st.celtic_view_scale < 0 ? 1.5 : st.celtic_view_scale;
    check_drawing_parameters();
    params.dirty = 0;
}

void leave_celtic_mode() {
    CelticPageState& st = celtic_page;
    if (!st.celtic_mode_on) return;
    st.celtic_mode_on = 0;
    // Without a live view window there is nothing to pop from, but the flag is still cleared below
    // so that a later leave cannot pop too much.
    if (st.matrices_pushed && view_window_live()) {
        select_view_window();
        // The two stacks are independent, so either could go first. Doing modelview second leaves
        // it as the current matrix mode, just as entry does.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    st.matrices_pushed = 0;
    set_interaction_mode(0);
    if (view_window_live()) glEnable(GL_LIGHTING);
    // The order matters: the Celtic scale is stored before the 3-D one replaces it. Entering at 1
    // and leaving at 1.5 keeps 1.5 for the next entry and gives 1 back to the scene.
    st.celtic_view_scale = params.vscale;
    params.vscale = st.saved_view_scale;
    redisplay_window(VIEW_WINDOW);
}
