// Owns the main page (page 0) and the dynamics page (page 12) of the control panel, the button row
// that every page shares, and panel_button_pressed with its id table.
#include "ui/pages/main_pages.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/platform.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "fourd/fourd.h"
#include "fourd/view_4d.h"
#include "io/knot_tables.h"
#include "model/draw_mode.h"
#include "model/history.h"
#include "model/knot_memory.h"
#include "model/transformations.h"
#include "render/lighting/background_image.h"
#include "render/colour/component_style.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/face_hooks.h"
#include "render/colour/materials.h"
#include "render/scene/render_services.h"
#include "render/overlays/scene_extras.h"
#include "render/stereo/stereo.h"
#include "mesh/tube_settings.h"
#include "ui/windows/console.h"
#include "ui/text/help_window.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_window.h"
#include "ui/camera/view_rotation.h"
#include "ui/windows/windows.h"
#include "ui/pages/zoo_grid.h"

// Builds the main and dynamics pages and carries out what their widgets ask for. Both page
// builders run once behind a flag and give each widget a position, a page mask and often a pointer
// to the program variable it edits, so a slider changes its parameter directly and its callback
// only checks values or asks for a redraw. Most numbered buttons meet in one dispatcher, which
// runs the action, puts back a saved parameter, remembers the id and redraws when something is
// dirty. That remembered id lets a repeated press act differently from a first one.
static void delete_short_components_button(int id);
static void colouring_button_pressed(int id);

// Written at the end of panel_button_pressed, so while an action runs it still names the press
// before. Buttons with a callback of their own, such as go or the colouring buttons, leave it
// alone.
int last_button_id = 0;
// Number of the first torus knot in the grid asked for last: 1, 65, 129 and so on.
int torus_zoo_start = 1;
// Nonzero while max-dr is known to be too large, so that dragging a slider reports each crossing
// of the limit once and not at every step.
int max_dr_warning_given = 0;

static bool main_built = false, dynamics_built = false;

// The layout's two constants: the gaps are e and the small buttons phi wide per unit of height.
constexpr double kE = 2.718281828459045;
constexpr double kPhi = 1.618033988749895;
constexpr int kAllPages = 0x7fffffff;  // bit 31 alone means no page
constexpr int kAllSubpanels = -1;
// Bits 0 and 16 together: a widget made with this mask belongs to two pages at one position.
constexpr int kMainAndCatalogue = 0x10001;
constexpr int kDynaPage = 0x1000;
constexpr int kSliderThickness = 10;
constexpr PackedColour kGoGreen = 0xFF33BB00u;

// The press memory is cleared with the build flags, so the next Torus or 4-D Reset press counts as
// a first one.
void reset_main_pages() {
    main_built = dynamics_built = false;
    last_button_id = 0;
    torus_zoo_start = 1;
    max_dr_warning_given = 0;
}

static void exit_button(int) { exit_program(0); }

void open_preferences_file(int) {
    // Without a known folder the button does nothing; the joined path would otherwise start at the
    // file system's root.
    if (preferences_dir.empty()) return;
    // The path goes to the opener as one argument: a folder name with blanks or quotes stays a name
    // and is never pasted into a command line.
    open_with_system(preferences_dir + "/quixoranrc.qxs");
}

static void redisplay_after_view_change() {
    redisplay_if_dirty();
    mark_camera_matrices_stale();
}

// The "show" boxes switch scene elements that the next frame draws.
static void on_specials_toggled(int old_value, int* flags) {
    if (*flags != old_value) redisplay_view_window();
}

// One of d and i is null in each call; the other is the variable that the slider edits.
static PanelObject* slider(int flags, double* d, int* i, const char* label, void (*cb)(), int page, double x,
                           double y, double length, double lo, double hi) {
    return create_slider(flags, d, i, label, cb, page, x, y, kSliderThickness, length, lo, hi);
}

// The row of buttons every page shows, right-aligned in the band under the tab rows.
static void build_shared_row() {
    const WindowRecord& p = window_table[PANEL_WINDOW];
    // W is a seventh of the panel's width and H is 0.4375 of W: a panel 160 wide gives W = 22.857
    // and H = 10. The row then lies below two heights H, a gap of e and its own height of 10, at T
    // - 32.718.
    double W = (p.extent_max_x - p.extent_min_x) / 7, H = W * 0.875 * 0.5, T = p.extent_max_y - p.extent_min_y;
    double y = (T - 2 * H) - kE - 10;
    // k counts buttons from the right edge at 160. Button 1 starts at 139.28, and each further one
    // lies 18 + e to the left, which leaves gaps of e.
    auto x_at = [](int k) { return 160 - k * (18 + kE); };
    PackedColour b = button_colour;
    create_button_in_subpanel(nullptr, panel_button_pressed, 36, "back", nullptr, b, b, page_mask(PAGE_VELMORA), 14,
                              x_at(5), y, 18, 10);
    create_button_in_subpanel(nullptr, panel_button_pressed, 37, "forward", nullptr, b, b, page_mask(PAGE_VELMORA),
                              14, x_at(4), y, 18, 10);
    // Undo is kept off PAGE_VELMORA because forward already stands in the same place there.
    create_button_in_subpanel(nullptr, panel_button_pressed, 33, "undo", nullptr, b, b,
                              kAllPages & ~page_mask(PAGE_VELMORA), kAllSubpanels, x_at(4), y, 18, 10);
    create_button_in_subpanel(nullptr, panel_button_pressed, 13, "reset", nullptr, b, b, kAllPages, kAllSubpanels,
                              x_at(3), y, 18, 10);
    create_button_in_subpanel(nullptr, panel_button_pressed, 34, "help", nullptr, b, b, kAllPages, kAllSubpanels,
                              x_at(2), y, 18, 10);
    // Exit has its own callback, so it never passes through panel_button_pressed. Its two labels
    // are equal, so it reads the same whatever keep_running holds.
    create_button_in_subpanel(&keep_running, exit_button, 0, "exit", "exit", b, b, kAllPages, kAllSubpanels,
                              x_at(1), y, 18, 10);
}

static void build_catalogue_buttons() {
    PackedColour b = button_colour;
    const int M = page_mask(PAGE_MAIN), MC = kMainAndCatalogue;
    create_label("Knot catalogues", M, 4, 275, 40, 10);
    // Nine columns of this width and ten gaps of e fill the 160 units: 9 * 14.757 + 10 * 2.718 is
    // 159.99. The literal positions 125.05 and 142.52 further down are x_at(7) and x_at(8), so
    // they must move along if w changes.
    const double w = 14.757;
    auto x_at = [w](int k) { return kE + k * (w + kE); };
    const char* tables[] = {"All", "1", "2", "3", "4"};
    // The dispatcher works out the table from the id, so the labels must stay in this order: All
    // is 3, table 1 is 4 and table 4 is 7.
    for (int k = 0; k < 5; k++) create_button(nullptr, panel_button_pressed, 3 + k, tables[k], nullptr, b, b, MC, x_at(k), 263, w, 10);
    // The width covers two columns and the gap between them: 2 * 14.757 + 2.718 = 32.23.
    create_button(nullptr, panel_button_pressed, 8, "spec coll", nullptr, b, b, M, x_at(5), 263, 32.23, 10);
    create_label("Load link randomly", MC, 15, 252.5, 70, 13);
    create_label("Load link from zoo", MC, 15, 233.32, 70, 13);
    create_radio_button_in_subpanel(1, &grid_view_show_labels, " show labels ", nullptr, MC, 1, 60 + kE, 235.32, 6, 6);
    const char* zoos[] = {"Rand", "A", "B", "C", "D", "E", "F"};
    // Buttons A to F need consecutive ids from 25, since panel_button_pressed computes the first
    // knot from id - 25. Rand has a case of its own.
    const int ids[] = {14, 25, 26, 27, 28, 29, 30};
    for (int k = 0; k < 7; k++)
        create_button(nullptr, panel_button_pressed, ids[k], zoos[k], nullptr, b, b, MC, x_at(k), 243.82, w, 10);
    create_button(nullptr, panel_button_pressed, 31, "Torus", nullptr, b, b, MC, 125.05, 243.82, w, 10);
    create_button(nullptr, panel_button_pressed, 32, "RTor", nullptr, b, b, MC, 142.52, 243.82, w, 10);
    create_button(nullptr, open_preferences_file, 9, "preferences...", nullptr, b, b, M, 4, 215, 40, 10);
}

static void build_display_block() {
    PackedColour b = button_colour;
    const int M = page_mask(PAGE_MAIN);
    create_label("Display", M, kE, 193, 60, 15);
    create_label("show", M, 110, 217.28, 20, 15);
    // Thirteen boxes at 6.857 units a row give the height of 89.141; a further box needs a taller
    // group.
    create_radio_button_in_subpanel(1, reinterpret_cast<int*>(&show_flags),
                                    " labels| axes| grid| orientation| xings| tholders| energy| euler| acn| rog| "
                                    "sphere| backdrop| scenery",
                                    on_specials_toggled, M, 1, 125, 138, 30, 89.141);
    // The order of the labels is the order of the bits: smooth is 0x1, cylinders 0x2, beads 0x10
    // and points 0x20. drawing_mode_toggled and buttons 101 and 102 use these bits as numbers, so
    // moving a label would break them.
    create_radio_button_in_subpanel(1, &knot_drawing_mode,
                                    " smooth| cylinders| Vcylinders| lines| beads| points| forces| clusters",
                                    drawing_mode_toggled, M, 1, kE, 148, 30, 48);
    create_button(nullptr, panel_button_pressed, 101, "beads & cyls", nullptr, b, b, M, 35, 153, 40, 10);
    create_button(nullptr, panel_button_pressed, 102, "smooth tubes", nullptr, b, b, M, 35, 168, 40, 10);
    const double s = 12 * kPhi;
    create_button(nullptr, panel_button_pressed, 114, "twfix", nullptr, b, b, M, 50, 183, s, 12);
    create_button(nullptr, panel_button_pressed, 121, "untran", nullptr, b, b, M, 50 + s + 5, 183, s, 12);
    create_button(nullptr, panel_button_pressed, 124, "centre", nullptr, b, b, M, 50 + 2 * (s + 5), 183, s, 12);
    const double c = 10 * kPhi;
    // These ids belong to colouring_button_pressed and have nothing to do with the numbers in
    // panel_button_pressed.
    create_button(nullptr, colouring_button_pressed, 0, "norm", nullptr, b, b, M, 80, 168, c, 10);
    create_button(nullptr, colouring_button_pressed, 2, "flat", nullptr, b, b, M, 80 + c + 5, 168, c, 10);
    create_button(nullptr, colouring_button_pressed, 1, "spect", nullptr, b, b, M, 80, 153, c, 10);
    create_button(nullptr, colouring_button_pressed, 7, "hflat", nullptr, b, b, M, 80 + c + 5, 153, c, 10);
}

static void build_main_sliders() {
    const int M = page_mask(PAGE_MAIN);
    // Two columns of length L with three gaps of e make up the 160 units: 2 * 75.92 + 3 * 2.718 is
    // 159.99.
    const double L = 75.92, left = kE, right = 2 * kE + L;
    // A logarithmic scale needs a lower end above zero, so a range starting at 0 has to use
    // another scale.
    const int log = SLIDER_HORIZONTAL | SLIDER_THUMBWHEEL | SLIDER_LOG;
    const int lin = SLIDER_HORIZONTAL | SLIDER_THUMBWHEEL | SLIDER_LINEAR;
    slider(log, &params.vscale, nullptr, " vscale", redisplay_after_view_change, M, left, 123, L, 0.1, 2);
    slider(log, &params.bradius, nullptr, " bradius", redisplay_if_dirty, M, right, 123, L, 0.1, 0.9);
    slider(log, &params.sradius, nullptr, " sradius", redisplay_if_dirty, M, left, 111, L, 0.1, 0.9);
    slider(log, &params.cradius, nullptr, " cradius", redisplay_if_dirty, M, right, 111, L, 0.1, 0.9);
    slider(lin, nullptr, &params.ncurve, " ncur", tube_resolution_slider_changed, M, left, 99, L, 1, 10);
    slider(lin, nullptr, &params.nsegments, " nseg", tube_resolution_slider_changed, M, right, 99, L, 3, 12);
    slider(log, &params.fscale, nullptr, " fscale", redisplay_view_window, M, left, 87, L, 1, 5000);
    slider(log, &params.ascale, nullptr, " ascale", redisplay_view_window, M, right, 87, L, 0.001, 0.05);
}

void build_main_page() {
    if (main_built) return;
    main_built = true;
    // The tab rows and the shared button row are made here although other pages show them too, so
    // those pages depend on this builder having run.
    build_tab_rows();
    build_shared_row();
    create_slider_in_subpanel(SLIDER_NARROW_LABEL | SLIDER_THUMBWHEEL | SLIDER_HORIZONTAL | SLIDER_LOG, &bgimage_scale,
                              nullptr, " scale", redisplay_view_window, page_mask(PAGE_DEMOB), 2, 4, 102.2,
                              kSliderThickness, 155, 0.1, 10);
    build_catalogue_buttons();
    build_display_block();
    build_main_sliders();
}

// The go button, the force and collision choices and the step sliders, shifted up by o.
static void build_dynamics_block(int pages, double o) {
    PackedColour b = button_colour;
    // The button's number is the iteration count that relaxation_go_button hands to relax_knot_N,
    // not an id for the dispatcher. It has to fit in an int, whose usual limit is 2147483647.
    create_button(&relaxation_running, relaxation_go_button, 2000000000, "go 0", "go", kGoGreen, b, pages, 4, o + 64,
                  14 * kPhi, 14);
    const double c = 10 * kPhi;
    create_button(nullptr, panel_button_pressed, 115, "A", nullptr, b, b, pages, 117.8, o + 73, c, 10);
    create_button(nullptr, panel_button_pressed, 116, "B", nullptr, b, b, pages, 117.8, o + 58, c, 10);
    create_button(nullptr, panel_button_pressed, 100, "Init", nullptr, b, b, pages, 140.8, o + 73, c, 10);
    create_button(nullptr, panel_button_pressed, 120, "zero", nullptr, b, b, pages, 140.8, o + 58, c, 10);
    create_radio_button_in_subpanel(0, &force_type, " Undamped| Damped | Other", dynamics_mode_changed, pages, 1, 34,
                                    o + 61, 30, 20);
    create_radio_button_in_subpanel(0, &collision_mode, " Collide| Other | No Collide", nullptr, pages, 1, 74, o + 61,
                                    30, 20);
    slider(SLIDER_HORIZONTAL | SLIDER_POWER, nullptr, &params.dstep, " dstep", redisplay_if_dirty, pages, 4, o + 46,
           152, 1, 102);
    create_button(nullptr, delete_short_components_button, 0, "dbeads", nullptr, b, b, pages, 4, o + 34, 20, 10);
    const int lin = SLIDER_HORIZONTAL | SLIDER_LINEAR;
    slider(lin, nullptr, &params.stusplit, " stusplit", nullptr, pages, 29, o + 34, 127, 0, 60);
    slider(lin, nullptr, &params.dbmin, " dbmin", nullptr, pages, 4, o + 22, 74, 3, 8);
    slider(lin, nullptr, &params.dbfail, " dbfail", nullptr, pages, 82, o + 22, 74, 10, 102);
}

void build_dynamics_page() {
    if (dynamics_built) return;
    dynamics_built = true;
    PackedColour b = button_colour;
    const int D = kDynaPage;
    create_label("Dynamics", D, 4, 275, 40, 10);
    const int log = SLIDER_HORIZONTAL | SLIDER_LOG, lin = SLIDER_HORIZONTAL | SLIDER_LINEAR;
    // Rows lie 12 units apart, except that 191 is followed by 167. The place at 179 is left for
    // the anchor controls, which do not fit the pattern of one box and one slider and are made
    // after the loop.
    const struct {
        double y;
        // Null for a row with a slider alone; flag is then null too and is not used.
        const char* box;
        int* flag;
        const char* label;
        double* value;
        double lo, hi;
        int flags;
    } rows[] = {
        {263, " elec ", &params.elecforce, " charge", &params.charge, 0.13, 30, log},
        {251, nullptr, nullptr, " power", &params.power, 1, 6, lin},
        {239, " mech ", &params.mechforce, " hooke", &params.hooke, 0.066, 30, log},
        {227, " amech", &params.amechforce, " spring", &params.spring_length, 0, 4, lin},
        {215, nullptr, nullptr, " amfpower", &params.amfpower, 0.4, 5, lin},
        {203, " velfo ", &params.velforce, " velmag", &params.velmag, 0, 0.8, lin},
        {191, " grav ", &params.gravity, " grastr", &params.grastrength, 0.005, 1, log},
        {167, nullptr, nullptr, " ancmag", &params.ancmag, 0.01, 3, log},
        {155, " therm", &params.thermalforce, " thfstr", &params.thfstrength, 0.005, 1, log},
        {143, " tanf", &params.tanforce, " tanmag", &params.tanmag, 0.005, 9, log},
        {131, " drag", &params.drag, " dragmag", &params.dragmag, 0.2, 15, log},
    };
    for (const auto& r : rows) {
        if (r.box) create_radio_button_in_subpanel(1, r.flag, r.box, nullptr, D, 1, 4, r.y, 8, 8);
        slider(r.flags, r.value, nullptr, r.label, redisplay_if_dirty, D, 29, r.y, 127, r.lo, r.hi);
    }
    create_radio_button_in_subpanel(1, &params.anchor, " anch ", nullptr, D, 1, 4, 179, 8, 8);
    create_button(nullptr, panel_button_pressed, 22, "anch", nullptr, b, b, D, 40, 179, 10 * kPhi, 10);
    create_label("set anchors", D, 65, 179, 50, 10);
    create_button(&anchor_display_shown, panel_button_pressed, 23, "Hide", "Show", b, b, D, 104, 179, 10 * kPhi, 10);
    create_radio_button_in_subpanel(1, &params.ancauto, " ancauto", nullptr, D, 1, 129, 179, 12, 8);

    create_label("Dynamics", kMainAndCatalogue, 4, 72, 40, 10);
    // The block is made twice because the pages need it at different heights: the offset -16 puts
    // the go button at y = 48 on the main and catalogue pages, 43 puts it at 107 on the dynamics
    // page. There the lowest row ends up at 65, just above the max-dr and close sliders at 53.
    build_dynamics_block(kMainAndCatalogue, -16);
    build_dynamics_block(D, 43);

    const int logt = SLIDER_HORIZONTAL | SLIDER_THUMBWHEEL | SLIDER_LOG;
    // Both sliders call the same check, since moving either one can break or restore the relation
    // between the two values.
    slider(logt, &params.max_dr, nullptr, " max-dr", check_max_dr_close, D, 4, 53, 74, 0.01, 2);
    slider(logt, &params.close, nullptr, " close", check_max_dr_close, D, 82, 53, 74, 0.01, 2);
    slider(log, &params.tinc, nullptr, " tinc", redisplay_if_dirty, D, 4, 41, 152, 0.13, 30);
}

void relaxation_go_button(int iterations) { relax_knot_N(iterations); }

static void delete_short_components_button(int) {
    // Counts over the whole run, so the explanation appears for the first five presses only, while
    // the command runs on every press. reset_main_pages does not restart the count.
    static int presses = 0;
    if (presses < 5) {
        presses++;
        print_text("\n\n**** This button is equivalent to `delete downto 0'.\n");
        print_text("     The `dbmin' slider sets the fewest beads a component keeps.\n");
        if (params.stusplit == 0) print_text("     Raise `stusplit' to split long segments as well.\n");
    }
    execute_command_line("del downto 0");
}

// The 4-D page's Reset: a second press in a row clears the spin increments, a first the angles.
static void reset_4d_sliders() {
    // Seeing 12 here means that the press before was this button as well. A third press in a row
    // takes this branch again, so the angles are cleared only after some other numbered button has
    // come between.
    if (last_button_id == 12) {
        for (double& inc : spin_increments) inc = 0;
    } else {
        // Both arrays are cleared together so that they go on describing the same angles, and this
        // has to happen before the increments are applied.
        for (int k = 0; k < 3; k++) spin_theta[k] = spin_theta_degrees[k] = 0;
        apply_spin_increments();
        print_text("\n\n *** Click button again to reset `inc' sliders to zero.\n\n");
    }
    refresh_panel_sliders();
}

static void reset_button() {
    execute_command_line("reset");
    refresh_panel_sliders();
    // Kept in a local so that the way back is known after the main page has been shown. Going
    // there and returning lets these three pages be entered afresh after the reset.
    int page = current_panel_page;
    if (page == page_mask(PAGE_SKETCH) || page == page_mask(PAGE_TC) || page == page_mask(PAGE_EDIT)) {
        show_panel_page(page_mask(PAGE_MAIN));
        show_panel_page(page);
    }
}

static void torus_button() {
    // Moves on by 64 only straight after another Torus press: the second press gives 65 and
    // announces #65 to #128. Any other numbered button in between starts again from 1.
    torus_zoo_start = last_button_id == 31 ? torus_zoo_start + 64 : 1;
    print_text("\n\n\n\n\n");
    if (torus_zoo_start == 1)
        print_text("First 64 torus knots in order of crossing number.\n");
    else
        print_format("Torus knots #%d to #%d in order of crossing number.\n", torus_zoo_start, torus_zoo_start + 63);
    print_text("Click button again to get next 64 torus knots.\n");
    show_construction_zoo(torus_zoo_start, 8, 0, 2);
}

// keep_mask_out holds the bits to clear, despite its name, and bits those to set afterwards. With
// 0x33 and 0x12 a mode of 0x4021 becomes 0x4012, so the anchor bit 0x4000 survives. The refresh is
// needed because the check boxes show the same variable.
static void set_drawing_bits(int keep_mask_out, int bits) {
    knot_drawing_mode = (knot_drawing_mode & ~keep_mask_out) | bits;
    refresh_panel_sliders();
}

void panel_button_pressed(int id) {
    // The catalogue cases set aftwist to 1 for the length of the load, and the old value comes
    // back after the switch. A case must therefore end in break and not return, or the change
    // would stay.
    int saved_aftwist = params.aftwist;
    switch (id) {
        case 3:
            params.aftwist = 1;
            knot_command_from_controls("", 0, 0, "", 0);
            break;
        case 4: case 5: case 6: case 7: {
            params.aftwist = 1;
            // Turns the id into a one-digit word: 4 gives "1" and 7 gives "4", matching id - 3 in
            // the next argument.
            char word[2] = {static_cast<char>('1' + id - 4), 0};
            knot_command_from_controls(word, id - 3, 0, "", 1);
            break;
        }
        case 8:
            params.aftwist = 1;
            knot_command_from_controls("s", 0, 0, "", 1);
            break;
        case 10: spin_button_pressed(); break;
        case 11: toggle_spin_animation(); break;
        case 12: reset_4d_sliders(); break;
        case 13: reset_button(); break;
        case 14: show_knot_table_zoo(0, 0, 0, 0); break;
        case 22: set_anchors(); break;
        // Acts only while anchors are on; it then flips the display bit and marks the state dirty,
        // which leads to the redraw at the end.
        case 23:
            if (params.anchor) {
                knot_drawing_mode ^= 0x4000;
                params.dirty = 1;
            }
            break;
        case 25: case 26: case 27: case 28: case 29: case 30:
            // Each button starts a block of 64: A (25) begins at 1, B at 65 and F (30) at 321.
            show_knot_table_zoo(1 + 64 * (id - 25), 8, 0, 2);
            break;
        case 31: torus_button(); break;
        case 32:
            print_text("\n\n\n\n\nA random selection of torus knots and links.\n");
            show_construction_zoo(0, 5, 0, 2);
            break;
        case 33: perform_undo(""); break;
        case 34: show_panel_help(); break;
        case 36: history_back(); break;
        case 37: history_forward(); break;
        case 100:
            reset_dynamics_parameters();
            refresh_panel_sliders();
            break;
        case 101:
            select_view_window();
            if (!anaglyph_mode) set_material_colour("knot", "", 4, 0.2, 0.5, 1.0);
            // 0x33 clears smooth, cylinders, beads and points; 0x12 then turns on cylinders and
            // beads.
            set_drawing_bits(0x33, 0x12);
            break;
        case 102: set_drawing_bits(0x33, 0x1); break;
        case 114: fix_component_twists(0, 0); break;
        case 115:
            set_force_type(2, 1);
            set_collision_constraint("f", 1);
            refresh_panel_sliders();
            break;
        // Unlike button A, this one also clears velocities and forces, so motion built up under
        // the former settings does not carry over.
        case 116:
            set_force_type(1, 1);
            set_collision_constraint("a", 1);
            clear_velocities_and_forces();
            refresh_panel_sliders();
            break;
        case 120:
            clear_velocities_and_forces();
            params.dirty = 1;
            break;
        case 121:
            params.trx = params.try_ = params.trz = 0;
            apply_view_rotation("identity", 1, 0);
            if (clip_enabled) apply_clip_plane();
            break;
        case 124: centre_knot(); break;
        default: break;
    }
    // Ids listed here get no new prompt; others do, even unknown ones. A button that writes
    // nothing to the console belongs in the list, or each press would add another prompt.
    static const int quiet[] = {13, 22, 23, 33, 36, 37, 101, 102, 114, 121, 124};
    if (std::find(std::begin(quiet), std::end(quiet), id) == std::end(quiet)) print_text(prompt.c_str());
    params.aftwist = saved_aftwist;
    last_button_id = id;
    // Has to come before the test of params.dirty, so that a flag raised by it leads to a redraw
    // within the same press.
    check_for_dirt();
    if (params.dirty) redisplay_window(VIEW_WINDOW);
}

static void colouring_button_pressed(int id) {
    // Set for unknown ids too, which leave the draw method alone but still mark the state dirty.
    // The redraw itself is not asked for here.
    face_transform = break_up_stuff;
    switch (id) {
        case 0: set_draw_method("normal"); break;
        case 1: set_draw_method("spectrum"); break;
        case 2: set_draw_method("flat"); break;
        case 7: set_draw_method("hflat"); break;
        default: break;
    }
    params.dirty = 1;
}

// One box was clicked: beads and points exclude each other, and of the four tube styles the one
// switched on last stays alone.
void drawing_mode_toggled(int old_value, int* mode) {
    // True only for a bit that this click switched on. Switching a style off matches no branch, so
    // all four tube styles may be off together.
    auto newly_on = [&](int bit) { return !(old_value & bit) && (*mode & bit); };
    if (newly_on(0x10)) *mode &= ~0x20;
    else if (newly_on(0x20)) *mode &= ~0x10;
    // Each mask clears the other three style bits. Clicking lines with 0x12 showing gives 0x1a,
    // and clearing 0x7 leaves 0x18: lines and beads.
    if (newly_on(0x8)) *mode &= ~0x7;
    else if (newly_on(0x2)) *mode &= ~0xd;
    else if (newly_on(0x1)) *mode &= ~0xe;
    else if (newly_on(0x4)) *mode &= ~0xb;
    if (*mode != old_value) redisplay_view_window();
}

void tube_resolution_slider_changed() {
    params.ncurve = std::max(params.ncurve, 1);
    // The upper limit is applied first and the floor of 2 last, so the floor wins if the two
    // conflict. With a limit of 12, 15 becomes 12 and 1 becomes 2.
    params.nsegments = std::max(std::min(params.nsegments, tube_limits.around), 2);
    redisplay_if_dirty();
}

void check_max_dr_close() {
    // When collisions are allowed the relation does not matter, and the state of the warning stays
    // as it was.
    if (collision_mode == kCollisionAllow) return;
    // The limit lies slightly below close: for close = 0.2 it is 0.199, so a max-dr of 0.1995
    // already counts as too large.
    bool too_far = params.max_dr > 0.995 * params.close;
    if (too_far) {
        if (!max_dr_warning_given) report_message("!Quixoran cannot maintain knot type during relaxation if max-dr >= close");
    } else if (max_dr_warning_given) {
        print_text("\n *** relationship between max-dr and close is now satisfactory\n");
    }
    max_dr_warning_given = too_far;
}

void dynamics_mode_changed(int, int* mode) {
    // Only advises, and only for value 1 with velforce off; neither the mode nor the parameter is
    // changed.
    if (*mode != 1 || params.velforce) return;
    print_trimmed_line("\n\n*** NOTE ***\nUndamped dynamics is intended for use when the velocity\ndependent force is "
                       "turned on. Go to the Dyna panel and check\nthe `velfo' box or type the following into the "
                       "Command Window:\n  velforce = on\n");
    print_text(prompt.c_str());
}

// Registration only stores the builders; the widgets are created when the panel calls the slots.
void register_main_pages() {
    set_panel_page_slot(PANEL_BUILD_MAIN_PAGE, build_main_page);
    set_panel_page_slot(PANEL_BUILD_DYNAMICS_PAGE, build_dynamics_page);
}
