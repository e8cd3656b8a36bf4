// Owns the objects of the Velmora page's four sub-panels (positions and callbacks by table) and
// their show/hide rules; what the buttons do is the tool's own (velmora/).
#include "ui/pages/velmora_panels.h"

#include <cstdio>

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "velmora/conway_fractions.h"
#include "velmora/knot_distances.h"
#include "velmora/velmora_panel_actions.h"
#include "velmora/velmora_state.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_window.h"
#include "ui/pages/tool_pages.h"
#include "ui/windows/windows.h"

// Builds the widgets of the four sub-panels and binds them to fields of velmora_state, so a slider
// or check box edits the tool's state directly and its callback reacts afterwards. Pointers to the
// objects that are later hidden or relabelled are kept here. Control runs two ways: button
// callbacks pass their id on to the tool, and the sync functions copy shown flags and labels from
// the state back to the objects. Those functions tolerate null pointers, so they may run before a
// sub-panel is built, and the builders for R and X call them last to catch up with the present
// state.
VelmoraPanelObjects velmora_panel_objects;

namespace {
constexpr int kPage = page_mask(PAGE_VELMORA);
constexpr int kDyna = 2, kR = 4, kX = 8, kExamples = 16;
constexpr int kSliderFlags = SLIDER_HORIZONTAL | SLIDER_LINEAR;
constexpr double kLabelWidth = 150, kHeight = 10;

void label(const char* text, int sub, double x, double y) {
    create_label_in_subpanel(text, kPage, sub, x, y, kLabelWidth, kHeight);
}
PanelObject* button(int* state, void (*cb)(int), int id, const char* text, const char* alternate, int sub, double x,
                    double y, double width) {
    return create_button_in_subpanel(state, cb, id, text, alternate, button_colour, button_colour, kPage, sub, x, y,
                                     width, kHeight);
}
// The creator takes a real and an integer pointer, and just one of them is set. The fixed length
// of 74 lets two sliders share a row of the 160-unit panel: 4 to 78 and 82 to 156, with gaps of 4.
PanelObject* int_slider(int* value, const char* text, void (*cb)(), int sub, double x, double y, double lo, double hi) {
    return create_slider_in_subpanel(kSliderFlags, nullptr, value, text, cb, kPage, sub, x, y, kHeight, 74, lo, hi);
}
PanelObject* real_slider(double* value, const char* text, void (*cb)(), int sub, double x, double y, double length,
                         double lo, double hi) {
    return create_slider_in_subpanel(kSliderFlags, value, nullptr, text, cb, kPage, sub, x, y, kHeight, length, lo, hi);
}
PanelObject* check_box(int* value, const char* text, void (*cb)(int, int*), int sub, double x, double y) {
    return create_radio_button_in_subpanel(1, value, text, cb, kPage, sub, x, y, 7, 7);
}
// The item texts come in one string separated by '|', and items must match their number because
// the height is computed from it: four items give 6.857 * 4 = 27.428.
PanelObject* radio(int* value, const char* texts, void (*cb)(int, int*), int sub, double x, double y, int items) {
    return create_radio_button_in_subpanel(0, value, texts, cb, kPage, sub, x, y, 6.857, 6.857 * items);
}

// Null is accepted because an object exists only once its sub-panel has been built.
void hide(PanelObject* o, bool hidden) {
    if (o) o->hidden = hidden ? 1 : 0;
}
void redraw_panel() { redisplay_window(PANEL_WINDOW); }

void load_zoo(int mode) { velmora_load_zoo(mode); }
// The mode travels as the button's id and comes back as the argument of load_zoo. Pass made when
// the button must be reached later, for example to hide it.
void zoo_button(int sub, double y, int mode, PanelObject** made = nullptr) {
    label("Use rollers or click for zoo --> ", sub, 4, y);
    PanelObject* o = button(nullptr, load_zoo, mode, "Load Zoo", "  ---  ", sub, 108, y, 48);
    if (made) *made = o;
}
void knot_sliders(int sub, double y, int* first, const char* first_label, int* second, const char* second_label) {
    int_slider(first, first_label, velmora_parameters_changed, sub, 4, y, -6, 6);
    int_slider(second, second_label, velmora_parameters_changed, sub, 82, y, -6, 6);
}
void solve_button(int) { velmora_solve(); }
void random_button(int) { random_knot_pair(); }
void zoo_kind_changed(int, int*) { set_zoo_kind(); }
// Used by both Velmora-R and Velmora-X. Both sets of controls are bound to the same fields, so a
// zoo setting made on one sub-panel also holds for the other.
void zoo_mode_objects(int sub, double y) {
    VelmoraState& s = velmora_state;
    int_slider(&s.zoo_size, " zoo size", nullptr, sub, 4, y, 3, 9);
    radio(&s.zoo_kind, " knot| link| new1| new2", zoo_kind_changed, sub, 82, y, 4);
    radio(&s.cat_rat, " cat| rat", nullptr, sub, 118, y, 2);
    label("zoo mode", sub, 130, y);
}
void zoo_paging(int sub, double y) {
    button(nullptr, page_zoo, 0, "zoo up", nullptr, sub, 4, y, 35);
    button(nullptr, page_zoo, 1, "zoo down", nullptr, sub, 43, y, 35);
}
void relax_button(int id) { set_velmora_relax_mode(id); }
void toggle_nodes_button(int) { velmora_toggle_nodes(); }
void example_button(int id) { load_example_file(id); }
void remembered_button(int id) { rerun_remembered_path(id); }
}  // namespace

// Filtering on shows the f2 and g2 sliders and their zoo button, and off hides them; a null value
// counts as off. The R builder also calls this directly to set the first appearance.
void filter_f2g2_changed(int, int* value) {
    const bool hidden = !(value && *value);
    hide(velmora_panel_objects.f2_slider, hidden);
    hide(velmora_panel_objects.g2_slider, hidden);
    hide(velmora_panel_objects.f2g2_zoo_button, hidden);
    redraw_panel();
}

void set_auto_sphere_radius(int, int* value) {
    const int automatic = value && *value;
    hide(velmora_panel_objects.radius_slider, automatic != 0);
    announce_sphere_radius_choice(automatic);
    redraw_panel();
}

// When the result is false, *radius is left untouched, so the caller must have its own value
// ready. A null radius just asks whether a manual radius applies.
bool velmora_dyna_radius(double* radius) {
    if (velmora_state.auto_sphere_radius) return false;
    if (radius) *radius = velmora_state.sphere_radius;
    return true;
}

void sync_velmora_solution_buttons() {
    const VelmoraState& s = velmora_state;
    VelmoraPanelObjects& p = velmora_panel_objects;
    for (int k = 0; k < 6; k++) {
        // The label call needs a real object; hide alone would cope with null.
        if (!p.solution_buttons_r[k]) continue;
        hide(p.solution_buttons_r[k], !s.button_shown[k]);
        set_button_label(p.solution_buttons_r[k], s.button_labels[k]);
    }
    // The two X buttons share shown flags 0 and 1 with the first two R buttons but keep their
    // fixed texts "up" and "down".
    for (int k = 0; k < 2; k++) hide(p.solution_buttons_x[k], !s.button_shown[k]);
    // Slot 0 stands for its whole row, since each builder fills the row before syncing.
    if (p.solution_buttons_r[0] || p.solution_buttons_x[0]) redraw_panel();
}

bool velmora_distance_buttons_exist() { return velmora_panel_objects.distance_buttons[0] != nullptr; }

void show_velmora_distance_buttons(bool shown) {
    for (PanelObject* o : velmora_panel_objects.distance_buttons) hide(o, !shown);
    redraw_panel();
}

// An id outside 0 to 5 or a button not yet built is ignored. A null text keeps the present label
// while the visibility still changes.
static void set_remembered_path_button(int id, const char* text, bool shown) {
    if (id < 0 || id >= 6) return;
    PanelObject* o = velmora_panel_objects.remembered_buttons[id];
    if (!o) return;
    if (text) set_button_label(o, text);
    hide(o, !shown);
    redraw_panel();
}

void sync_remembered_path_buttons() {
    for (int k = 0; k < 6; k++) {
        const auto& r = velmora_state.remembered_paths[k];
        set_remembered_path_button(k, r.label, r.button_shown);
    }
}

void add_velmora_r_panel_objects() {
    VelmoraState& s = velmora_state;
    // Without graphics the built flag stays down, so a later call with graphics can still build
    // the sub-panel.
    if (s.r_built || !graphics_enabled) return;
    // Raised before the script below is read, so a nested call from there would return at once
    // instead of building everything twice.
    s.r_built = true;
    // Read before the widgets are made, so anything it changes in the state is in place when the
    // filter flag and button labels are used below.
    read_home_script("Velmora-init.qxs");
    // Both tables, the links first; the knots stay current.
    s.conway_index = 1;
    read_conway_fraction_table();
    s.conway_index = 0;
    read_conway_fraction_table();
    VelmoraPanelObjects& p = velmora_panel_objects;
    const int S = kR;
    label("Velmora-R", S, 4, 275);
    label("Enter first knot, N(A/B)", S, 4, 263);
    zoo_button(S, 253, 0);
    knot_sliders(S, 241, &s.A, " A", &s.B, " B");
    label("Enter second knot, N(Z/V)", S, 4, 229);
    zoo_button(S, 219, 1);
    knot_sliders(S, 207, &s.Z, " Z", &s.V, " V");
    label("Choose", S, 4, 195);
    zoo_button(S, 185, 2);
    knot_sliders(S, 173, &s.f1, " f1", &s.g1, " g1");
    label("Choose", S, 4, 161);
    zoo_button(S, 151, 3, &p.f2g2_zoo_button);
    // Made one by one instead of through knot_sliders, because the filter needs both pointers.
    p.f2_slider = int_slider(&s.f2, " f2", velmora_parameters_changed, S, 4, 139, -6, 6);
    p.g2_slider = int_slider(&s.g2, " g2", velmora_parameters_changed, S, 82, 139, -6, 6);
    // Must follow the creation of the three objects: while their pointers are null, hiding does
    // nothing and they would stay visible with the filter off.
    filter_f2g2_changed(0, &s.filter_f2g2);
    check_box(&s.filter_f2g2, " filter f2/g2", filter_f2g2_changed, S, 4, 127);
    check_box(&s.set_bead_masses, " set bead masses", nullptr, S, 39, 127);
    check_box(&s.filter_duplicates, " filter duplicates", nullptr, S, 84, 127);
    // Both texts are the same, so the button reads "Solve" whatever solve_enabled holds.
    button(&s.solve_enabled, solve_button, 0, "Solve", "Solve", S, 4, 103, 35);
    button(nullptr, random_button, 0, "Random", nullptr, S, 43, 103, 35);
    // Steps of 26 are a button of 22 and a gap of 4; the last button ends at 134 + 22 = 156.
    const double xs[6] = {4, 30, 56, 82, 108, 134};
    for (int k = 0; k < 6; k++) {
        p.solution_buttons_r[k] = button(nullptr, step_solution, k, s.button_labels[k], nullptr, S, xs[k], 88, 22);
        hide(p.solution_buttons_r[k], true);
    }
    zoo_mode_objects(S, 66);
    label("Buttons below will be moved to view window:", S, 4, 54);
    zoo_paging(S, 44);
    // Shows the buttons of solutions found before this sub-panel existed; all six were hidden on
    // creation.
    sync_velmora_solution_buttons();
}

void add_velmora_x_panel_objects() {
    VelmoraState& s = velmora_state;
    if (s.x_built || !graphics_enabled) return;
    s.x_built = true;
    create_fraction_lists();
    VelmoraPanelObjects& p = velmora_panel_objects;
    const int S = kX;
    label("Velmora-X", S, 4, 275);
    label("Enter first knot, N(A/B)", S, 4, 263);
    zoo_button(S, 253, 0);
    // The same A and B as on Velmora-R, and likewise Z and V below, so both sub-panels edit one
    // knot pair.
    knot_sliders(S, 241, &s.A, " A", &s.B, " B");
    label("Find all knots of distance 1 from above knot", S, 4, 229);
    button(nullptr, load_zoo, 4, "Find Now", nullptr, S, 4, 217, 48);
    button(nullptr, [](int) { path_to_unknot(); }, 0, "Path to unknot", nullptr, S, 56, 217, 60);
    label("Previous reaction paths:", S, 4, 205);
    for (int k = 0; k < 6; k++) {
        // Two rows of three: k = 4 lands in column 1 of the lower row, at x = 4 + 52 = 56 and y =
        // 181.
        p.remembered_buttons[k] =
            button(nullptr, remembered_button, k, "---", nullptr, S, 4 + 52 * (k % 3), k < 3 ? 193 : 181, 48);
        hide(p.remembered_buttons[k], true);
    }
    sync_remembered_path_buttons();
    label("Optional: Enter second knot, N(Z/V)", S, 4, 169);
    zoo_button(S, 159, 1);
    knot_sliders(S, 147, &s.Z, " Z", &s.V, " V");
    button(&s.solve_enabled, solve_button, 0, "Find solutions", "Find solutions", S, 56, 133, 60);
    label("For more solutions:", S, 4, 121);
    label("Same A/B, set Z/V to", S, 97.6, 117);
    label("same knot pair (new U):", S, 4, 111);
    label("prev/next knot in dist. 1 zoo", S, 97.6, 111);
    p.solution_buttons_x[0] = button(nullptr, step_solution, 0, "up", nullptr, S, 4, 99, 27.2);
    p.solution_buttons_x[1] = button(nullptr, step_solution, 1, "down", nullptr, S, 35.2, 99, 27.2);
    // The id is the step itself, -1 back and 1 forward, not an index into distance_buttons.
    p.distance_buttons[0] = button(nullptr, step_distance_one_zoo, -1, "prev", nullptr, S, 97.6, 99, 27.2);
    p.distance_buttons[1] = button(nullptr, step_distance_one_zoo, 1, "next", nullptr, S, 128.8, 99, 27.2);
    for (PanelObject* o : p.solution_buttons_x) hide(o, true);
    // These stay hidden until show_velmora_distance_buttons(true); the sync at the end covers the
    // solution buttons but not these.
    for (PanelObject* o : p.distance_buttons) hide(o, true);
    zoo_mode_objects(S, 63);
    radio(&s.dist_graph, " 2D| 3D", nullptr, S, 4, 46, 2);
    label("dist graph", S, 24, 46);
    zoo_paging(S, 41);
    button(nullptr, toggle_nodes_button, 3, "toggle nodes", nullptr, S, 4, 24, 74);
    button(nullptr, velmora_page_button, 4, "--> examples", nullptr, S, 82, 24, 74);
    sync_velmora_solution_buttons();
}

void add_velmora_dyna_panel_objects() {
    VelmoraState& s = velmora_state;
    if (s.dyna_built) return;
    s.dyna_built = true;
    VelmoraPanelObjects& p = velmora_panel_objects;
    const int S = kDyna;
    label("Velmora-Dyna", S, 4, 275);
    // The label shown while a mode runs is "stop relaxing": the panel draws the first text while
    // the state is on.
    p.relax_buttons[0] = button(&s.inside_on, relax_button, 0, "stop relaxing", "relax inside", S, 4, 263, 48);
    label("using parameters:", S, 56, 263);
    real_slider(&s.inside_charge, " charge", apply_inside_dynamics, S, 4, 251, 74, 0.01, 2);
    real_slider(&s.inside_hooke, " hooke", apply_inside_dynamics, S, 82, 251, 74, 0.01, 2);
    p.relax_buttons[1] = button(&s.outside_on, relax_button, 1, "stop relaxing", "relax outside", S, 4, 227, 48);
    label("using parameters:", S, 56, 227);
    // This pair edits all_charge and all_hooke through apply_all_dynamics; "relax all" below has
    // no sliders of its own.
    real_slider(&s.all_charge, " charge", apply_all_dynamics, S, 4, 215, 74, 0.01, 2);
    real_slider(&s.all_hooke, " hooke", apply_all_dynamics, S, 82, 215, 74, 0.01, 2);
    // The id passed as relax mode is 3 although the array slot is 2, so slot and mode must not be
    // interchanged.
    p.relax_buttons[2] = button(&s.all_on, relax_button, 3, "stop relaxing", "relax all", S, 4, 191, 48);
    int_slider(&params.dstep, " dstep", nullptr, S, 4, 167, 1, 10);
    label("Sphere radius (Velmora-X only)", S, 4, 146);
    check_box(&s.auto_sphere_radius, " auto set", set_auto_sphere_radius, S, 4, 131);
    p.radius_slider = real_slider(&s.sphere_radius, " radius", set_sphere_radius_from_slider, S, 35, 131, 121, 1, 14);
    // Hides the slider directly, because set_auto_sphere_radius would also announce a choice
    // nobody has just made.
    hide(p.radius_slider, s.auto_sphere_radius != 0);
}

// Rows of up to example_per_row buttons, 4 units apart in the panel's 160; the shortest-path
// table changes to 4 and then 8 a row at fixed ids.
static PanelObject* add_example_button(double* x, double* y, int id) {
    // x and y are the running position shared by successive calls, so ids must be added in
    // ascending order. A new row resets x and lowers y by 14.
    VelmoraState& s = velmora_state;
    double width;
    if (id < 40) {
        // The count runs on across headings, so a group begins a fresh row only if the earlier
        // ones filled theirs: with 5 a row, ten buttons make two rows and id 10 opens the third.
        // example_per_row must not be zero.
        if (s.example_count % s.example_per_row == 0) {
            *x = 4;
            *y -= 14;
        }
        width = (160.0 - 4.0 * (s.example_per_row + 1)) / s.example_per_row;
    } else {
        // Overwrites the shared setting, which stays at 8 afterwards. Row starts are listed by id
        // because the count no longer fits: 52 % 8 is 4, so the test above would miss the row
        // starting at 52.
        s.example_per_row = id < 52 ? 4 : 8;
        if (id == 40 || id == 44 || id == 48 || id == 52 || id == 60) {
            *x = 4;
            *y -= 14;
        }
        // n buttons leave n + 1 gaps of 4: four a row are (160 - 20) / 4 = 35 wide, eight are (160
        // - 36) / 8 = 15.5.
        width = (160.0 - 4.0 * (s.example_per_row + 1)) / s.example_per_row;
    }
    s.example_count++;
    const char* name = velmora_example_name(id);
    PanelObject* o = button(nullptr, example_button, id, name ? name : "", nullptr, kExamples, *x, *y, width);
    const std::string file = velmora_example_file(id);
    // A button without a file to load is hidden but still takes its place, so the others keep
    // their positions.
    hide(o, file.empty() || !file_exists_on_search_path(file.c_str()));
    if (id >= 0 && id < kVelmoraExampleCount) velmora_panel_objects.example_buttons[id] = o;
    *x += width + 4;
    return o;
}

void add_velmora_examples_panel_objects() {
    VelmoraState& s = velmora_state;
    if (s.examples_built || !graphics_enabled) return;
    s.examples_built = true;
    std::fputs("Adding Velmora-X examples panel objects.\n", stdout);
    std::fflush(stdout);
    const int S = kExamples;
    label("Velmora-X examples", S, 4, 275);
    label("3D reaction paths up to Nth knot", S, 4, 263);
    // The first button lowers y by 14 to 252, which is 11 below the heading at 263. The -15 and +3
    // around the later headings give the same distance: heading at L, first row at L + 3 - 14 = L
    // - 11.
    double x = 4, y = 266;
    for (int id = 0; id < 10; id++) add_example_button(&x, &y, id);
    y -= 15;
    label("Toplogical neighbourhoods of Nth knot", S, 4, y);
    y += 3;
    for (int id = 10; id < 40; id++) add_example_button(&x, &y, id);
    y -= 15;
    label("Shortest paths", S, 4, y);
    y += 3;
    for (int id = 40; id < kVelmoraExampleCount; id++) add_example_button(&x, &y, id);
    check_box(&s.switch_to_x_on_load, " switch to Velmora-X upon load", nullptr, S, 4, y - 24);
    // Read after the buttons are made, so the file checks that hide some of them have already been
    // done.
    read_home_script("velmora_examples.qxs");
}
