// Owns the control panel's sketch (2), tangle calculator (14, with the switch row of 9),
// computations (22) and export (21) pages and their callbacks; each builder builds once.
#include "ui/pages/tool_pages.h"

#include <cstring>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "dynamics/relax.h"
#include "invariants/conway_notation.h"
#include "invariants/crossings.h"
#include "model/transformations.h"
#include "render/overlays/scene_extras.h"
#include "tangles/tangle_calculator.h"
#include "tangles/tangle_calculator_keys.h"
#include "tangles/tangle_operations.h"
#include "ui/pages/celtic_page.h"
#include "ui/windows/console.h"
#include "ui/pages/main_pages.h"
#include "ui/text/menus.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/windows.h"

// Lays out four panel pages and turns their presses into command lines, calculator keys, knot
// transformations or calls through tool_page_hooks. The panel reaches the builders through the
// slots filled by register_tool_pages, and each object created there carries an id that its
// callback decodes, so the ids in a builder and in its callback must change together. Hook
// functions are looked up at the press, but hook variables are bound while a page is being built,
// so they have to be set before that page is first opened. The computations and calculator
// builders also do a little work on every entry, ahead of their built test.
static void crossing_projection_chosen();
static void create_integer_tangle_button();
static void computation_button_pressed(int id);

ToolPageHooks tool_page_hooks;
int computation_hint_presses = 0;

static bool sketch_built = false, tcalc_built = false, computations_built = false, export_built = false;
// Kept apart from tcalc_built because the portal hook may still be empty when the page is first
// built.
static bool tcalc_portal_added = false;
// The projection radio's variable: the bit of the chosen projection (1 x, 2 y, 4 z, 8 view).
static int xing_projection_radio = 4;

constexpr int kSliderThickness = 10;
// Bit 26 of show_flags, which the two stl_bounds callbacks keep in step with the "Show StL" box.
constexpr unsigned kStlBoundsBit = 0x4000000u;

// Clears flags and the counter but removes no panel objects. The projection radio needs no reset,
// as build_computations_page reloads it on every entry.
void reset_tool_pages() {
    sketch_built = tcalc_built = computations_built = export_built = tcalc_portal_added = false;
    computation_hint_presses = 0;
}

// Passes the same colour twice, so these buttons do not change colour between their two states.
static PanelObject* button(void (*cb)(int), int id, const char* label, int page, double x, double y, double w,
                           double h, const char* alternate = nullptr) {
    return create_button(nullptr, cb, id, label, alternate, button_colour, button_colour, page, x, y, w, h);
}

// Callers give either d or i and pass null for the other. Note the order: length comes before
// thickness here, but create_slider takes thickness first.
static PanelObject* slider(int flags, double* d, int* i, const char* label, void (*cb)(), int page, double x,
                           double y, double length, double lo, double hi, double thickness = kSliderThickness) {
    return create_slider(flags, d, i, label, cb, page, x, y, thickness, length, lo, hi);
}

// ---- Sketch page ----

static void sketch_service(void (*service)(int), int id) {
    // The slot is read at each press, so a service installed after the page was built still works.
    if (service) service(id);
    else report_formatted_string("!unknown command: `%s'", "sketch");
}
static void sketch_clear_button(int id) { sketch_service(tool_page_hooks.sketch_clear, id); }
static void sketch_delete_last_button(int id) { sketch_service(tool_page_hooks.sketch_delete_last_bead, id); }
static void sketch_finish_button(int id) { sketch_service(tool_page_hooks.leave_sketch_mode, id); }
static void sketch_end_component_button(int id) { sketch_service(tool_page_hooks.sketch_end_component, id); }
static void sketch_hide_toggle_button(int id) { sketch_service(tool_page_hooks.sketch_hide_toggle, id); }
static void open_link(const char* key);
static void open_sketching_tutorial(int) { open_link("video-sketching"); }

// Objects whose hook variable is null are left out for good, since the page is not built a second
// time; the rest of the layout keeps its place and a gap remains.
void build_sketch_page() {
    if (sketch_built) return;
    sketch_built = true;
    const int S = page_mask(PAGE_SKETCH);
    create_label("Sketch", S, 4, 275, 40, 10);
    button(sketch_clear_button, 0, "Delete all", S, 4, 261, 35, 10);
    button(sketch_delete_last_button, 0, "Delete last", S, 43, 261, 35, 10);
    button(sketch_finish_button, 0, "Finish", S, 82, 261, 35, 10);
    create_label("Rotate about (degrees)...", S, 4, 244, 102.2, 20);
    const char* turns[] = {"x 90", "y 90", "z 90", "x -90", "y -90", "z -90"};
    // The index is also the id that sketch_transform_button decodes, so the order of turns is
    // fixed: k = 4 is "y -90" at x = 108.
    for (int k = 0; k < 6; k++) button(sketch_transform_button, k, turns[k], S, 4 + 26 * k, 239, 22, 10, " ");
    create_label("Reflect ...", S, 4, 222, 102.2, 20);
    const char* mirrors[] = {"x", "y", "z", "random"};
    // Reflections continue the same numbering from 6, which makes "random" id 9.
    for (int k = 0; k < 4; k++) button(sketch_transform_button, 6 + k, mirrors[k], S, 4 + 26 * k, 217, 22, 10, " ");
    const int log = SLIDER_HORIZONTAL | SLIDER_LOG, lin = SLIDER_HORIZONTAL | SLIDER_LINEAR;
    slider(log, &params.vscale, nullptr, " scale", redisplay_if_dirty, S, 4, 203, 152, 0.1, 2);
    slider(lin, &params.trx, nullptr, " trx", redisplay_if_dirty, S, 4, 189, 152, -14, 14);
    slider(lin, &params.try_, nullptr, " try", redisplay_if_dirty, S, 4, 175, 152, -14, 14);
    slider(log, &params.alpha, nullptr, " alpha", nullptr, S, 4, 161, 152, 0.3, 2);
    // Tested once, at build time: without a variable to bind, there is no slider.
    if (tool_page_hooks.sketch_threshold)
        slider(lin, nullptr, tool_page_hooks.sketch_threshold, " threshold", nullptr, S, 4, 147, 152, 4, 80);
    create_label("Complete this component as...", S, 4, 130, 102.2, 20);
    button(sketch_end_component_button, 0, "open", S, 4, 123, 22, 10);
    button(sketch_end_component_button, 1, "closed", S, 30, 123, 22, 10);
    button(sketch_hide_toggle_button, 0, "hide toggle", S, 108, 123, 40, 10);
    // Ids 101 and 102 belong to the callback shared with the main page, not to this file.
    button(panel_button_pressed, 101, "beads & cyls", S, 108, 93, 40, 10);
    button(panel_button_pressed, 102, "smooth tubes", S, 108, 108, 40, 10);
    create_label("After sketching...", S, 4, 106, 102.2, 20);
    create_radio_button_in_subpanel(1, &params.clas, " centre link", nullptr, S, 1, 4, 103, 7, 7);
    if (tool_page_hooks.sketch_auto_split)
        create_radio_button_in_subpanel(1, tool_page_hooks.sketch_auto_split, " enable auto splitting", nullptr, S, 1,
                                        4, 94, 7, 7);
    create_label("YouTube Tutorials", S, 4, 76, 102.2, 20);
    button(open_sketching_tutorial, 0, "basic sketching", S, 4, 69, 55, 10);
}

// Ids 0..5 turn the knot by +-90 degrees about x, y, z; 6..8 reflect in x, y, z; 9 a random mirror.
void sketch_transform_button(int id) {
    static const char* const axes[] = {"x", "y", "z"};
    // The remainder picks the axis and the half picks the sign: id 4 gives 4 % 3 = 1, so y, and
    // being 3 or more it turns by -90.
    if (id >= 0 && id < 6) rotate_knot_default(axes[id % 3], 0, "", 2, id < 3 ? 90.0 : -90.0);
    else if (id >= 6 && id < 9) reflect_knot(axes[id - 6]);
    else if (id == 9) reflect_knot("r");
    // Reached for unknown ids too, which then redraw an unchanged knot.
    redisplay_window(VIEW_WINDOW);
}

// ---- Tangle calculator page ----

static void calculator_key(char c, double x, double y, double width, double height) {
    char label[8];
    std::snprintf(label, sizeof label, " %c ", c);
    // The character itself is the button id. Going through unsigned char keeps it from turning
    // negative where char is signed.
    button(tcalc_button_function, static_cast<unsigned char>(c), label, page_mask(PAGE_TC), x, y, width, height);
}

// Places one key per table letter from left to right, stopping at the table's count or its
// capacity, whichever is smaller.
static void polyhedron_buttons(double x, double y, double step, double width, double height) {
    init_polyhedra_table();  // the table is filled on first use, which may not have come yet
    for (int k = 0; k < polyhedron_table.count && k < kPolyhedronRoom; k++) {
        char c = polyhedron_table.entries[k].letter;
        // These two already have keys in the fixed row at y = 97. Skipping happens before x
        // advances, so no gap is left: letters A, S, B starting at x = 4 put A at 4 and B at
        // 21.333.
        if (c == 'S' || c == 'c') continue;
        calculator_key(c, x, y, width, height);
        x += step;
    }
}

// Does nothing while the hook is empty and leaves the flag unset, so the next entry of the page
// tries again; once added, the portal is not added twice.
static void add_tcalc_portal() {
    if (tcalc_portal_added || !celtic_portal_hooks.add_portal) return;
    tcalc_portal_added = true;
    celtic_portal_hooks.add_portal("tcalc", 1, 16384, 80, 4, 75, 75);
}

void build_tangle_calculator_page() {
    // Stands before the built test so that a portal hook filled later is still picked up on a
    // later visit.
    add_tcalc_portal();
    if (tcalc_built) return;
    tcalc_built = true;
    copy_tangle_parameters();
    const int T = page_mask(PAGE_TC);
    create_label("Tangle Calculator", T, 4, 275, 60, 15);
    const struct {
        const char* text;
        double x, y;
    } labels[] = {{"Primitive tangles", 4, 265.11},
                  {"Algebraic tangles", 4, 235.63},
                  {"Unary operators (using tangle 0)", 4, 218.39},
                  {"Binary operators (using tangles 1 and 0)", 4, 201.15},
                  {"N-ary operators (N >= 2)", 4, 183.91},
                  {"Misc", 73.33, 183.91},
                  {"Stack operators", 4, 166.67},
                  {"Embed in polyhedron and copy to arena", 4, 102}};
    for (const auto& l : labels) create_label(l.text, T, l.x, l.y, 50, 15);
    // The step is the key width plus a gap of 4, and it is shared by the fixed rows and the
    // polyhedron keys.
    const double w = 13.333, h = 8.240, step = 17.333;
    const struct {
        double y;
        const char* keys;  // a blank leaves its column empty
    } rows[] = {{260.11, "123456789"}, {247.87, "0i?"}, {230.63, "$|"},   {213.39, "r+-xyzZ@"},
                {196.15, "#*&"},       {178.91, "o   `"}, {161.67, "!~<>e"}, {97, "NDcS"}};
    // A character's position in the string is its column, and the character is both label and id.
    // In the row at 178.91 the backtick is at position 4, so it lands at 4 + 4 * 17.333 = 73.33,
    // right under the "Misc" heading, while the blanks between create nothing.
    for (const auto& r : rows)
        for (int k = 0; r.keys[k]; k++)
            if (r.keys[k] != ' ') calculator_key(r.keys[k], 4 + step * k, r.y, w, h);
    // Starts at 56 because the three keys "0i?" on the same line end at 52.
    slider(SLIDER_NARROW_LABEL | SLIDER_THUMBWHEEL | SLIDER_HORIZONTAL | SLIDER_LINEAR, nullptr, &tcalc_integer_n,
           " N", nullptr, T, 56, 247.87, 65.33, -2, 2, h);
    // The lambda only drops the id; having no captures, it converts to the plain function pointer
    // the button needs.
    create_button(nullptr, [](int) { create_integer_tangle_button(); }, 0, "<-- create", "", button_colour,
                  button_colour, T, 125.33, 247.87, 30.67, h);
    polyhedron_buttons(4, 84.76, step, w, h);
    const int lin = SLIDER_THUMBWHEEL | SLIDER_HORIZONTAL | SLIDER_LINEAR;
    const int log = SLIDER_THUMBWHEEL | SLIDER_HORIZONTAL | SLIDER_LOG;
    // These four sliders have no callback: moving one changes params and nothing else until the
    // values are next read.
    slider(lin, &params.tgvas, nullptr, " tgvas", nullptr, T, 4, 118, 74, 1, 5);
    slider(lin, &params.tgfuzz, nullptr, " tgfuzz ", nullptr, T, 82, 118, 74, -0.01, 0.2);
    slider(log, &params.tgspace, nullptr, " tgspace", nullptr, T, 4, 130, 74, 0.2, 3);
    slider(lin, &params.tg1offset, nullptr, " tg1off", nullptr, T, 82, 130, 74, -0.5, 6);
    create_radio_button_in_subpanel(0, &tangle_sense, " math| bio", nullptr, T, 1, 4, 142, 6.857, 13.714);
    create_label("Tangle sense", T, 24, 142, 50, 15);
    // The switch row belongs to another page but is created here, so it exists once the calculator
    // page has been built. Sub-panel -1 has all bits set and so matches whichever bit
    // velmora_page_button selects.
    const int V = page_mask(PAGE_VELMORA);
    const char* switches[] = {"--> Velmora-X", "--> Velmora-R", "--> Velmora-Dyna"};
    // Ids run against the left-to-right order, so "--> Velmora-X" at x = 4 selects bit 3.
    const int ids[] = {3, 2, 1};
    for (int k = 0; k < 3; k++)
        create_button_in_subpanel(nullptr, velmora_page_button, ids[k], switches[k], "", button_colour,
                                  button_colour, V, -1, 4 + 52 * k, 4, 48, 10);
}

// Id k shows page 9 with the subpanel of bit k (1 Dyna, 2 Velmora-R, 3 Velmora-X, 4 examples).
void velmora_page_button(int id) {
    // Shifting an int 1 by 31 or more, or by a negative amount, has no valid result, so such ids
    // are ignored.
    if (id < 0 || id > 30) return;
    set_current_panel(page_mask(PAGE_VELMORA), 1 << id);
}

// Copies the parameters again at each press, before the tangle is made, because the sliders may
// have moved since the page was built. The N slider's current value, -2 to 2, decides which
// integer tangle is made.
static void create_integer_tangle_button() {
    copy_tangle_parameters();
    make_integer_tangle(tcalc_integer_n);
    redisplay_window(VIEW_WINDOW);
}

// ---- Computations page ----

// Runs at every entry of the page: the radio shows the crossing commands' current choice (none lit
// after they chose "test", bit 16).
void build_computations_page() {
    // Comes before the built test because commands can change the projection while another page is
    // showing.
    xing_projection_radio = xing_projection_mask();
    if (computations_built) return;
    computations_built = true;
    const int C = page_mask(PAGE_COMP);
    const struct {
        const char* text;
        double x, y;
    } labels[] = {{"Computations", 4, 275},           {"Physical properties", 4, 263},
                  {"Topological invariants", 4, 239}, {"Other", 4, 203},
                  {"Projection", 134, 217}};
    for (const auto& l : labels) create_label(l.text, C, l.x, l.y, 60, 15);
    // The second field is an index into the lines table of computation_button_pressed, not a
    // position on the page, so rows can be rearranged freely as long as each keeps its id.
    const struct {
        const char* label;
        int id;
        double x, y, w;
    } buttons[] = {{"length", 4, 4, 253, 22},          {"angle", 5, 30, 253, 22},
                   {"thickness", 6, 56, 253, 22},      {"energy", 7, 82, 253, 22},
                   {"alexander poly", 2, 4, 229, 48},  {"determinant", 12, 4, 217, 48},
                   {"HOMFLY poly", 1, 56, 229, 48},    {"linking number", 3, 108, 229, 48},
                   {"writhe", 0, 4, 193, 22},          {"dowker", 8, 30, 193, 22},
                   {"acn", 10, 56, 193, 22},           {"abn", 11, 82, 193, 22}};
    for (const auto& b : buttons) button(computation_button_pressed, b.id, b.label, C, b.x, b.y, b.w, 10);
    // The radio stores a bit rather than a position, so the fourth choice, view, arrives as 8.
    create_radio_button_in_subpanel(0, &xing_projection_radio, " x| y| z| view",
                                    [](int, int*) { crossing_projection_chosen(); }, C, 1, 134, 189.572, 6.857,
                                    27.428);
}

// The command line of each computation button; the preferences button (id 9) opens the file.
static void computation_button_pressed(int id) {
    // Handled first because id 9 has no command line: its place in the table below is null.
    if (id == 9) {
        open_preferences_file(id);
        return;
    }
    // Indexed by button id. Id 12, the determinant, runs "alex -1", since a knot's determinant is
    // its Alexander polynomial taken at -1, up to sign.
    static const char* const lines[] = {"writhe", "homfly", "alex",   "lnknum", "length", "angle", "thick",
                                        "energy", "dowker", nullptr,  "acn",    "abn",    "alex -1"};
    // 12 is the last index of the table, so a new entry needs this limit raised as well.
    if (id < 0 || id > 12 || !lines[id]) return;
    // The count stops at 5 and with it the hints. The hint is printed before the command runs, so
    // it appears above the command's own output.
    if (computation_hint_presses < 5) {
        computation_hint_presses++;
        print_formatted_string(
            "\n\n\nClicking that button is equivalent to entering `%s' into the Command Window\n\n", lines[id]);
    }
    execute_command_line(lines[id]);
}

// Builds one sentence from several prints while setting the matching projection index: a radio
// value of 2 prints "an orthogonal projection in the y direction (to the zx plane)" and sets
// kXingY. Any value other than 1, 2, 4 and 8 leaves the projection as it was.
static void crossing_projection_chosen() {
    print_text("\n\n *** crossing (xing) projection set to ");
    print_text(xing_projection_radio == 8 ? "a perspective projection in the " : "an orthogonal projection in the ");
    switch (xing_projection_radio) {
        case 1: print_text("x direction (to the yz plane)"); set_xing_projection_index(kXingX); break;
        case 2: print_text("y direction (to the zx plane)"); set_xing_projection_index(kXingY); break;
        case 4: print_text("z direction (to the xy plane)"); set_xing_projection_index(kXingZ); break;
        case 8: print_text("view direction (to the camera view plane)"); set_xing_projection_index(kXingView); break;
        default: break;
    }
    print_text(".\n     This is used for gauss, dowker, writhe, lnknum, and all polynomial calculations.\n");
}

// ---- Export page ----

static void open_link(const char* key) {
    // Looked up at every press; a key without an address is reported and no command is run.
    std::string address = menu_link_address(key);
    if (address.empty()) {
        report_formatted_string("!no address for `%s' in menu_links.txt", key);
        return;
    }
    // The address must stay one word of the www line: a blank, quote or separator in the settings
    // file would otherwise add words or commands.
    if (address.size() > 250 || address.find_first_of(" \t;\"'\\`") != std::string::npos) {
        report_formatted_string("!bad address for `%s' in menu_links.txt", key);
        return;
    }
    // With the length limit above, the line is at most 254 characters.
    execute_formatted_command("www %s", address.c_str());
}

static void open_project_folder_video() { open_link("video2"); }

// The ids given here are decoded by export_button_pressed. Controls with a null hook variable are
// left out, but their text labels, such as "vertex" and "order", are created regardless.
void build_export_page() {
    if (export_built) return;
    export_built = true;
    // Only a reference, so the variables found in the hooks at this moment are the ones the
    // controls stay bound to.
    const ToolPageHooks& h = tool_page_hooks;
    const int E = page_mask(PAGE_EXPORT);
    auto label = [E](const char* text, double x, double y) { create_label(text, E, x, y, 60, 15); };
    label("Export", 4, 275);
    label("Encapsulated PostScript", 4, 263);
    button(export_button_pressed, 0, "psout", E, 4, 251, 22, 10);
    button(export_button_pressed, 11, "EPS examples web site", E, 30, 251, 77, 10);
    label("Bitmap image", 4, 227);
    button(export_button_pressed, 2, "imgout", E, 4, 215, 22, 10);
    const int lin = SLIDER_THUMBWHEEL | SLIDER_HORIZONTAL | SLIDER_LINEAR;
    if (h.image_squish) slider(lin, nullptr, h.image_squish, " squish", nullptr, E, 82, 215, 74, 1, 12);
    label("image squishing factor", 94, 203);
    label("Surface model", 4, 191);
    button(export_button_pressed, 4, "objout", E, 4, 179, 22, 10);
    label("OBJ polygonal mesh", 30, 176);
    button(export_button_pressed, 6, "jvxout", E, 82, 179, 22, 10);
    label("JavaView JVX", 108, 176);
    button(export_button_pressed, 5, "povout", E, 4, 164, 22, 10);
    label("POV-Ray Bezier patch", 30, 161);
    button(export_button_pressed, 10, "stlout", E, 4, 134, 22, 10);
    label("StL", 30, 131);
    if (h.stl_ordering) create_radio_button_in_subpanel(0, h.stl_ordering, "CW|CCW", nullptr, E, 1, 41, 131, 5, 15);
    label("vertex", 61, 134);
    label("order", 61, 128);
    if (h.stl_flavour)
        create_radio_button_in_subpanel(0, h.stl_flavour, "ASCII|binary|colour", nullptr, E, 1, 78, 128, 5, 18);
    label("StL", 100, 134);
    label("flavour", 100, 128);
    if (h.stl_show_bounds)
        create_radio_button_in_subpanel(1, h.stl_show_bounds, "Show StL", stl_bounds_toggled, E, 1, 117, 134, 7, 7);
    label("space bounds", 124, 126);
    // Unlike lin above, which is a thumbwheel, these two make plain sliders; the sradius control
    // adds the thumbwheel flag itself.
    const int linear = SLIDER_HORIZONTAL | SLIDER_LINEAR, log = SLIDER_HORIZONTAL | SLIDER_LOG;
    if (h.stl_margin) slider(linear, h.stl_margin, nullptr, " margin", stl_bounds_changed, E, 4, 116, 74, 0, 2);
    if (h.stl_scale) slider(log, h.stl_scale, nullptr, " scale", stl_bounds_changed, E, 82, 116, 74, 0.1, 10);
    // This and the next two sliders edit the same params as other pages, so a change here also
    // holds there.
    slider(lin, nullptr, &params.ncurve, " ncur", tube_resolution_slider_changed, E, 4, 104, 74, 1, 10);
    slider(lin, nullptr, &params.nsegments, " nseg", tube_resolution_slider_changed, E, 82, 104, 74, 3, 12);
    slider(SLIDER_THUMBWHEEL | log, &params.sradius, nullptr, " sradius", redisplay_if_dirty, E, 4, 92, 74, 0.02, 2);
    button(export_button_pressed, 9, "draw flat", E, 4, 80, 48, 10);
    label("<-- click here to see polygons", 56, 77);
    create_button(nullptr, [](int) { open_project_folder_video(); }, 0, "how to set up a project folder (YouTube)",
                  nullptr, button_colour, button_colour, E, 4, 50, 122, 15);
}

// Ids that no button uses, such as 1 or 3, do nothing. Most cases go through run_export_command,
// while "draw flat" runs directly so that its own explanation is printed instead of the general
// hint.
void export_button_pressed(int id) {
    switch (id) {
        case 0: run_export_command("psout"); break;
        case 2: run_export_command("imgout"); break;
        case 4: run_export_command("objout"); break;
        case 5: run_export_command("povray"); break;
        case 6: run_export_command("jvxout"); break;
        case 10: run_export_command("stlout"); break;
        case 9:
            execute_command_line("draw flat");
            print_text("\n\nUse the `ncur' and `nseg' sliders to set the surface refinement.\n");
            print_text("Polygons shown are exported as the polygonal mesh for the objout, jvxout, stlout, and pfdxf "
                       "commands,\n");
            print_text("and the polygon vertices are used as the spline mesh control points for the povout and dxf "
                       "commands.\n");
            break;
        case 11: open_link("web4"); break;
        default: break;
    }
}

// Runs the name as a complete command line, then points the user to the command window, except
// after objout. The hint follows whether or not the command succeeded, as no result is checked.
void run_export_command(const char* name) {
    print_text("\n");
    execute_command_line(name);
    if (std::strcmp(name, "objout") != 0)
        print_formatted_string("*** Executed command `%s'. Use this command in the\nQuixoran Command Window for more "
                               "options (see manual).\n",
                               name);
}

// The box's own variable is changed by the radio control, so here the display bit is flipped to
// follow it: one press sets it, the next clears it.
void stl_bounds_toggled(int, int*) {
    params.dirty = 1;
    redisplay_window(VIEW_WINDOW);
    show_flags ^= kStlBoundsBit;
}

// Moving margin or scale turns the bounds display on. Box and bit are both set, not flipped, so
// repeated slider moves keep them on and the next press of the box turns both off. The variable is
// optional, hence the null test.
void stl_bounds_changed() {
    if (tool_page_hooks.stl_show_bounds) *tool_page_hooks.stl_show_bounds = 1;
    redisplay_window(VIEW_WINDOW);
    show_flags |= kStlBoundsBit;
}

// Creates no objects; each page is built when the panel first calls its slot.
void register_tool_pages() {
    set_panel_page_slot(PANEL_BUILD_SKETCH_PAGE, build_sketch_page);
    set_panel_page_slot(PANEL_BUILD_TANGLE_CALCULATOR_PAGE, build_tangle_calculator_page);
    set_panel_page_slot(PANEL_BUILD_COMPUTATIONS_PAGE, build_computations_page);
    set_panel_page_slot(PANEL_BUILD_EXPORT_PAGE, build_export_page);
}
