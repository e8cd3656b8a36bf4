// Owns the control panel's 4-D (1), Lorenz (15), constructions (19) and catalogue (16) pages, the
// constructions page's settings and the builds made from them.
#include "ui/pages/construction_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "construct/lissajous.h"
#include "construct/lorenz.h"
#include "construct/torus.h"
#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/vec.h"
#include "fourd/display_options.h"
#include "fourd/fourd.h"
#include "fourd/scene_4d.h"
#include "fourd/view_4d.h"
#include "io/knot_tables.h"
#include "ui/windows/console.h"
#include "ui/pages/main_pages.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/windows/windows.h"

// Turns panel controls into knot builds and view changes. A page builder binds its controls to
// variables and attaches callbacks, guarded by a flag so that its body runs once until
// reset_construction_pages clears it. On the constructions page a control writes into the shared
// construction_settings and calls a *_changed callback; if that family's auto-create flag is on,
// the callback goes on to the matching *_create_button, which hands the settings to a constructor
// through build_silently. The catalogue page works by issuing command lines instead.
// register_construction_pages must run before the panel can reach the builders through its slots.
static void lissajous_changed();
static void chain_changed();

ConstructionPageHooks construction_page_hooks;
ConstructionSettings construction_settings;
PanelObject* torus_beads_slider = nullptr;

// Each flag is set on entry to its builder, before any control is made. catalogue_tried records
// the attempt rather than success: it stays set when the catalogue file is not found.
static bool fourd_built = false, lorenz_built = false, constructions_built = false, catalogue_tried = false;

constexpr double kPhi = 1.618033988749895;
constexpr int kSliderThickness = 10;
constexpr int kLin = SLIDER_HORIZONTAL | SLIDER_LINEAR;
constexpr int kLog = SLIDER_HORIZONTAL | SLIDER_LOG;

// Clears only this file's own bookkeeping: no panel object is destroyed and
// construction_page_hooks stays filled. The settings are overwritten in place, so the addresses
// given to controls remain valid. Dropping torus_beads_slider keeps torus_type_changed from moving
// the knob of an old panel's slider.
void reset_construction_pages() {
    fourd_built = lorenz_built = constructions_built = catalogue_tried = false;
    construction_settings = ConstructionSettings();
    torus_beads_slider = nullptr;
}

static PanelObject* button(void (*cb)(int), int id, const char* label, int page, double x, double y, double w,
                           double h) {
    return create_button(nullptr, cb, id, label, nullptr, button_colour, button_colour, page, x, y, w, h);
}

// Exactly one of d and i is non-null in the calls here, which picks a floating or an integer
// value. A null cb means that a move changes the variable and triggers nothing more.
static PanelObject* slider(int flags, double* d, int* i, const char* label, void (*cb)(), int page, double x,
                           double y, double length, double lo, double hi) {
    return create_slider(flags, d, i, label, cb, page, x, y, kSliderThickness, length, lo, hi);
}

// ---- 4-D page ----

static void redraw_4d_view() {
    params.dirty = 1;
    redisplay_window(VIEW_WINDOW);
}

void build_4d_page() {
    if (fourd_built) return;
    fourd_built = true;
    const int F = page_mask(PAGE_4D);
    create_label("4D knots", F, 4, 275, 40, 10);
    PackedColour b = button_colour;
    create_button(nullptr, panel_button_pressed, 10, "Spin", "Spin", b, b, F, 5, 180, 11 * kPhi, 11);
    create_button(nullptr, panel_button_pressed, 12, "Reset", "Reset", b, b, F, 5 + 11 * kPhi + 2, 180, 11 * kPhi, 11);
    create_button(&spin_movie_on, panel_button_pressed, 11, "Stop movie", "Start movie", b, b, F, 5, 167,
                  22 * kPhi + 2, 11);
    const char* incs[] = {" th0 inc", " th1 inc", " th2 inc"};
    const char* angles[] = {" theta0", " theta1", " theta2"};
    for (int k = 0; k < 3; k++) {
        slider(kLin, &spin_increments[k], nullptr, incs[k], toggle_spin_animation, F, 5, 150 - 12 * k, 150, -102.2,
               102.2);
        slider(kLin, &spin_theta_degrees[k], nullptr, angles[k], apply_spin_increments, F, 5, 112 - 12 * k, 150, 0,
               360);
    }
    slider(kLin, &params.p4dhue, nullptr, " Hue", redraw_4d_view, F, 5, 74, 150, 0, 360);
    slider(kLog, &params.p4dhmult, nullptr, " Hue Mult", redraw_4d_view, F, 5, 62, 150, 0.5, 5);
    slider(kLin, &params.p4dsat, nullptr, " Saturation", redraw_4d_view, F, 5, 50, 150, 0, 1);
    slider(kLin, &latitude_band_centre, nullptr, " Lat Centre", activate_latitude_band, F, 5, 36, 150, -90, 90);
    slider(kLin, &latitude_band_range, nullptr, " Lat Range", activate_latitude_band, F, 5, 24, 150, 0, 180);
    slider(kLin, &params.p4dvdepth, nullptr, " w depth", redraw_4d_view, F, 5, 12, 150, -10, 10);
    slider(kLog, &params.p4deye, nullptr, " 4D eye", redraw_4d_view, F, 5, 193, 150, 5, 65);

    create_label("Examples:", F, 5, 258, 40, 14);
    // The buttons run the home's scripts by their full paths.
    const char* const examples[][3] = {{"tsinit", "tsinit.qxs", "30 260"},   {"tsinit2", "tsinit2.qxs", "-1 -1"},
                                       {"tsinit4", "tsinit4.qxs", "-1 -1"},  {"slice", "4d-slice.qxs", "-1 -1"},
                                       {"120-cell", "120-cell.qxs", "-1 -1"}};
    // Each line gives label, quoted script, position and size. The c_str() pointer is used inside
    // the same full expression, so it stays valid through the call even if home_script_line
    // returns a temporary.
    for (const auto& e : examples)
        execute_formatted_command("button 1 %s \"%s\" %s 20 10", e[0], home_script_line(e[1]).c_str(), e[2]);
    execute_command_line("button 1 tscheck tscheck 5 248 20 10");
    slider(kLin, nullptr, &params.tsn, " tsn", nullptr, F, 30, 248, 125, -5, 5);

    create_label("4D -> 3D", F, 5, 225, 40, 14);
    create_label("mapping", F, 5, 221, 30, 14);
    create_radio_button_in_subpanel(0, &projection_mode_4d, " Ortho| Persp| Weird ", nullptr, F, 1, 5, 205, 20, 20);
    create_radio_button_in_subpanel(1, &drawing_flags_4d, " Surface| 4D cube| Axes", nullptr, F, 1, 36, 205, 20, 20);
    create_radio_button_in_subpanel(0, &spin_update_suspended, " Noupdate| Update  ", nullptr, F, 1, 71, 205, 27, 20);
    create_radio_button_in_subpanel(0, &params.p4dscm, " Depth| Latitude", nullptr, F, 1, 117, 205, 20, 20);
    // Plane k's two axes side by side, the pairs 14 phi + 14 apart.
    for (int k = 0; k < 3; k++) {
        const double x = 56 + k * (14 * kPhi + 14);
        create_radio_button_in_subpanel(0, &rotation_plane_table[k].a_mask, " w| z| y| x", nullptr, F, 1, x, 165, 10,
                                        25);
        create_radio_button_in_subpanel(0, &rotation_plane_table[k].b_mask, " w| z| y| x", nullptr, F, 1, x + 14, 165,
                                        10, 25);
    }
}

// ---- Lorenz page ----

void build_lorenz_page() {
    if (lorenz_built) return;
    lorenz_built = true;
    const int L = page_mask(PAGE_LORENZ);
    // v is a local set of pointers; the sliders are given the pointers it holds, so v itself may
    // go out of scope. With no callbacks, moving a slider stores a start point or coefficient and
    // builds nothing.
    LorenzControlBindings v = lorenz_control_bindings();
    slider(kLin, v.x, nullptr, " x start", nullptr, L, 5, 140, 150, -55, 55);
    slider(kLin, v.y, nullptr, " y start", nullptr, L, 5, 128, 150, -55, 55);
    slider(kLin, v.z, nullptr, " z start", nullptr, L, 5, 116, 150, -55, 55);
    slider(kLog, v.sigma, nullptr, " sigma", nullptr, L, 5, 99, 150, 0.5, 20);
    slider(kLog, v.b, nullptr, " b", nullptr, L, 5, 87, 150, 1, 5);
    slider(kLog, v.r, nullptr, " r", nullptr, L, 5, 75, 150, 5, 55);
}

// ---- Constructions page ----

static void torus_create_cb(int) { torus_create_button(); }
static void lissajous_create_cb(int) { lissajous_create_button(); }
static void chain_create_cb(int) { chain_create_button(); }

void build_constructions_page() {
    if (constructions_built) return;
    constructions_built = true;
    ConstructionSettings& s = construction_settings;
    const int C = page_mask(PAGE_CONS);
    const double box_x = 30 + 10 * kPhi + 2;
    const int lin = kLin | SLIDER_THUMBWHEEL | SLIDER_NARROW_LABEL, log = kLog | SLIDER_THUMBWHEEL | SLIDER_NARROW_LABEL;

    create_label("Torus", C, 4, 268, 40, 10);
    create_label("knots", C, 4, 263, 40, 10);
    create_radio_button_in_subpanel(1, &s.torus_auto_create, " auto create", nullptr, C, 1, box_x, 265, 8, 8);
    button(torus_create_cb, 0, "create", C, 30, 265, 10 * kPhi, 10);
    create_radio_button_in_subpanel(1, &s.torus_auto_set, " auto set", nullptr, C, 1, 4, 253, 8, 8);
    // N and M go through torus_type_changed because a new type can call for a new bead count; the
    // other torus sliders go straight to torus_shape_changed.
    slider(lin, nullptr, &s.torus_p, " N", torus_type_changed, C, 4, 241, 74, 1, 40);
    slider(lin, nullptr, &s.torus_q, " M", torus_type_changed, C, 82, 241, 74, 1, 40);
    // Kept because torus_type_changed also writes torus_beads and must then move this knob. The
    // range 30 to 222 is repeated in that function's clamp and, for 222, in torus_create_button,
    // so the three must change together.
    torus_beads_slider = slider(log, nullptr, &s.torus_beads, " ntor", torus_shape_changed, C, 82, 253, 74, 30, 222);
    slider(lin, &params.R_torus, nullptr, " rtor", torus_shape_changed, C, 4, 229, 74, 0, 12);
    slider(lin, &params.d_torus, nullptr, " dtor", torus_shape_changed, C, 82, 229, 74, 0, 6);
    slider(lin, &params.phi_torus, nullptr, " phi", torus_shape_changed, C, 4, 217, 74, 0, 22);
    slider(lin, &params.rot_torus, nullptr, " rot", torus_shape_changed, C, 82, 217, 74, 0, 22);

    create_label("Lissajous", C, 4, 204, 40, 10);
    create_label("knots", C, 4, 199, 40, 10);
    create_radio_button_in_subpanel(1, &s.lissajous_auto_create, " auto create", nullptr, C, 1, box_x, 201, 8, 8);
    button(lissajous_create_cb, 0, "create", C, 30, 201, 10 * kPhi, 10);
    PanelObject* auto_set =
        create_radio_button_in_subpanel(1, &s.lissajous_auto_set, " auto set", nullptr, C, 1, 4, 189, 8, 8);
    if (auto_set) auto_set->enabled = 0;
    slider(kLog, nullptr, &s.lissajous_beads, " Num bead", lissajous_changed, C, 35, 189, 121, 30,
           600);
    const char* freqs[] = {" nx", " ny", " nz", " nk"};
    for (int k = 0; k < 4; k++)
        slider(lin, nullptr, &s.lissajous_frequencies[k], freqs[k], lissajous_changed, C, k % 2 ? 82 : 4,
               177 - 12 * (k / 2), 74, -15, 15);
    const char* phases[] = {" phix", " phiy", " phiz"};
    for (int k = 0; k < 3; k++)
        slider(kLin, &s.lissajous_phases[k], nullptr, phases[k], lissajous_changed, C, 4, 153 - 12 * k, 152, 0,
               6.283185307179586);

    create_label("Chains", C, 4, 116, 40, 10);
    create_radio_button_in_subpanel(1, &s.chain_auto_create, " auto create", nullptr, C, 1, box_x, 113, 8, 8);
    button(chain_create_cb, 0, "create", C, 30, 113, 10 * kPhi, 10);
    slider(kLin, nullptr, &s.chain_rings, " N", chain_changed, C, 4, 101, 152, 6, 102);
    slider(kLin, nullptr, &s.chain_ring_beads, " K", chain_changed, C, 4, 89, 74, 6, 22);
    slider(kLin, nullptr, &s.chain_twist, " twist", chain_changed, C, 82, 89, 74, -10, 10);

    // 0x80000 is bit 19, the constructions page's number, and y 74 continues below the chain
    // sliders.
    if (construction_page_hooks.add_braids_panel) construction_page_hooks.add_braids_panel(0x80000, 74);
}

// Runs a build with `silent` on and puts the old value back, then redraws the view. `silent` also
// hides "!" messages, so a count past the slider's range (only a typed value gets there) is built
// with messages on: the construction buffer's "too many beads" refusal must be seen.
template <typename Build>
static void build_silently(bool within_sliders, Build build) {
    const int saved = params.silent;
    // Can only switch silent on. Past the range it leaves the caller's value alone, so messages
    // appear unless silent was already set.
    if (within_sliders) params.silent = 1;
    build();
    params.silent = saved;
    redisplay_window(VIEW_WINDOW);
}

// A bead count of 80 is within the slider's 222 and builds silently; a typed 500 builds with
// messages on. No clamping happens here, since torus_shape_changed has already done it for edits
// made through the sliders.
void torus_create_button() {
    const ConstructionSettings& s = construction_settings;
    build_silently(s.torus_beads <= 222, [&] { construct_torus_knot("", s.torus_p, s.torus_q, s.torus_beads, 3, 0, 0, 0, 0); });
}

void torus_shape_changed() {
    ConstructionSettings& s = construction_settings;
    // Runs before any build so that a typed count is brought into 5 to 2000000000: 2 becomes 5,
    // while 25 stays although the slider begins at 30. The slider's knob is not moved here.
    s.torus_beads = std::min(std::max(s.torus_beads, 5), 2000000000);
    if (s.torus_auto_create) torus_create_button();
}

// (|p| + |q| + 3 max(|p|, |q|) + 10) gcd(|p|, |q|): T(p, q) with g = gcd has g components, each
// winding max(|p|, |q|) times, so the count grows with the winding and with the components.
static int torus_auto_bead_count(int p, int q) {
    // Widened before the absolute value is taken, because the magnitude of the most negative int
    // does not fit in an int. Worked through: T(2, 5) has g = 1 and gives 2 + 5 + 15 + 10 = 32;
    // T(4, 6) has g = 2 and gives (4 + 6 + 18 + 10) * 2 = 76.
    const long long a = std::llabs(static_cast<long long>(p)), b = std::llabs(static_cast<long long>(q));
    // The gcd of two zeros is 0 by convention, which would make the product 0; taking 1 leaves n =
    // 10.
    const long long g = a == 0 && b == 0 ? 1 : std::llabs(static_cast<long long>(gcd(static_cast<int>(a), static_cast<int>(b))));
    const long long n = (a + b + std::max(3 * a, 3 * b) + 10) * g;
    return static_cast<int>(std::min(n, 2000000000LL));
}

// Called when N or M changes. The recount has to precede torus_shape_changed, which may build at
// once with the stored count; ending there also means at most one build per change. With auto set
// off, the user's bead count is kept.
void torus_type_changed() {
    ConstructionSettings& s = construction_settings;
    if (s.torus_auto_set) {
        // Clamped to the slider's ends so that the knob can show the value: T(2, 3) computes 24
        // and becomes 30, T(40, 40) computes 8400 and becomes 222.
        s.torus_beads = std::min(std::max(torus_auto_bead_count(s.torus_p, s.torus_q), 30), 222);
        if (torus_beads_slider) slider_knob_from_value(torus_beads_slider->slider());
    }
    torus_shape_changed();
}

void chain_create_button() {
    const ConstructionSettings& s = construction_settings;
    if (!construction_page_hooks.construct_chain) {
        report_formatted_string("!unknown command: `%s'", "chain");
        return;
    }
    // Both counts must be within their sliders for a silent build: 12 rings of 9 beads qualify, 12
    // rings of 30 do not. The limits copy the upper ends of the N and K sliders.
    build_silently(s.chain_rings <= 102 && s.chain_ring_beads <= 22, [&] {
        construction_page_hooks.construct_chain(s.chain_rings, s.chain_ring_beads, 4, s.chain_twist, 0.0);
    });
}

static void chain_changed() {
    if (construction_settings.chain_auto_create) chain_create_button();
}

// nk = 0 gives the ordinary Lissajous knot (phiz unused), any other nk the 2-mode knot.
void lissajous_create_button() {
    const ConstructionSettings& s = construction_settings;
    const int* f = s.lissajous_frequencies;
    const double* ph = s.lissajous_phases;
    build_silently(s.lissajous_beads <= 600, [&] {
        // The default frequencies 3, 5, 7, 0 take the else branch; setting nk to 2 passes all four
        // frequencies and all three phases.
        if (f[3] != 0) construct_2mode_lissajous(f[0], f[1], f[2], f[3], s.lissajous_beads, 8, ph[0], ph[1], ph[2]);
        else construct_lissajous(f[0], f[1], f[2], s.lissajous_beads, 6, ph[0], ph[1]);
    });
}

static void lissajous_changed() {
    if (construction_settings.lissajous_auto_create) lissajous_create_button();
}

// ---- Catalogue page ----

void build_catalogue_page() {
    if (catalogue_tried) return;
    // Set before the probe, so a missing catalogue is looked for once: the page then stays empty
    // until reset_construction_pages allows another try.
    catalogue_tried = true;
    FILE* f = nullptr;
    if (!open_file_on_search_path_quietly("d3/0.k", "r", &f) || !f) return;
    std::fclose(f);
    ConstructionSettings& s = construction_settings;
    const int K = page_mask(PAGE_CAT);
    create_label("Knot catalogues (many stick)", K, 4, 275, 40, 10);
    create_radio_button_in_subpanel(0, &knot_table_set, " basic| ms| mseq| mscl", nullptr, K, 1, 130, 240, 20, 26.667);
    create_label("Decorative knots", K, 4, 204, 40, 10);
    const double w = 20.571;
    button(decorative_knot_button, 2, "d3-d8", K, 2, 192, w, 10);
    button(decorative_knot_button, 102, "c3-c8", K, 2, 180, w, 10);
    button(decorative_knot_button, 202, "all", K, 2, 168, w, 10);
    for (int n = 3; n <= 8; n++) {
        const double x = 24.571 + 22.571 * (n - 3);
        char label[16];
        std::snprintf(label, sizeof label, "d%d", n);
        // Three rows share the column, their ids n, n + 100 and n + 200 telling
        // decorative_knot_button which catalogue to use.
        button(decorative_knot_button, n, label, K, x, 192, w, 10);
        std::snprintf(label, sizeof label, "c%d", n);
        button(decorative_knot_button, n + 100, label, K, x, 180, w, 10);
        std::snprintf(label, sizeof label, "c%d/d%d", n, n);
        button(decorative_knot_button, n + 200, label, K, x, 168, w, 10);
    }
    const struct {
        const char* text;
        int* flag;
        double x;
    } boxes[] = {{" set ortho", &s.catalogue_set_ortho, 4},
                 {" set sradius", &s.catalogue_set_sradius, 44},
                 {" untran", &s.catalogue_untran, 84},
                 {" fitto 16", &s.catalogue_fitto, 124}};
    for (const auto& b : boxes) create_radio_button_in_subpanel(1, b.flag, b.text, nullptr, K, 1, b.x, 156, 6.5, 6.5);
}

// Ids 2..8 load from catalogue d, 102..108 from c, 202..208 from either (one draw decides, made
// for every press); k = id mod 100 is the crossing count, 2 meaning any of 3..8.
void decorative_knot_button(int id) {
    const ConstructionSettings& s = construction_settings;
    // The commands run in order: the old knot goes first, the display settings next, then the
    // load, and the fit and centring last because they must act on the loaded knot.
    execute_command_line("delete all");
    if (s.catalogue_set_ortho) execute_command_line("ortho");
    if (s.catalogue_set_sradius) execute_command_line("sradius=.4");
    if (s.catalogue_untran) {
        execute_command_line("vscale=.23");
        execute_command_line("untran");
    }
    const int k = id % 100;
    const double u = rand_uniform();
    // For u in [0, 1) a threshold of 1 makes c certain and 0 makes it impossible, so one
    // comparison serves all three cases; 0.5 gives an even choice.
    const double threshold = id >= 100 && id < 200 ? 1.0 : id >= 200 && id < 300 ? 0.5 : 0.0;
    const char letter = u < threshold ? 'c' : 'd';
    const int lo = k == 2 ? 3 : k, hi = k == 2 ? 8 : k;
    // Id 202 with u = 0.3 yields knot cd \ri[3/8] c; id 5 yields knot cd \ri[5/5] d, a range with
    // a single value.
    execute_formatted_command("knot cd \\ri[%d/%d] %c", lo, hi, letter);
    if (s.catalogue_fitto) {
        execute_command_line("fitto 16");
        execute_command_line("centre mass");
    }
}

// Stores function pointers only; the controls are made when a builder is called through its slot.
void register_construction_pages() {
    set_panel_page_slot(PANEL_BUILD_4D_PAGE, build_4d_page);
    set_panel_page_slot(PANEL_BUILD_LORENZ_PAGE, build_lorenz_page);
    set_panel_page_slot(PANEL_BUILD_CONSTRUCTIONS_PAGE, build_constructions_page);
    set_panel_page_slot(PANEL_BUILD_CATALOGUE_PAGE, build_catalogue_page);
}
