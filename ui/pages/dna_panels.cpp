// Builds the DNA looping display and search pages of the control panel once each, and runs their
// actions; the values the controls bind are the looping model's own (dna/dna_loop.h).
#include "ui/pages/dna_panels.h"

#include <cmath>

#include "core/files.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "dna/dna_display.h"
#include "dna/dna_loop.h"
#include "dna/dna_services.h"
#include "invariants/measures.h"
#include "model/knot_arrays.h"
#include "render/overlays/specials.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_objects.h"
#include "ui/pages/utility_sphere_page.h"
#include "ui/panel/panel_window.h"
#include "ui/events/timed_commands.h"

// Grey level bound to the " bgvalue" slider, 0 to 1. add_dna_display_panel loads it from
// params.background, and dna_set_background_grey clamps it and writes it back there.
double dna_background_grey = 0;

namespace {
// A page mask with one bit set, bit 19. The create_ calls take the mask itself, while
// gui_utility_sphere is given the bit's index.
constexpr int kPage = 0x80000;
// Subpanel masks, one bit each, so they can be combined: kDisplay | kSearch is 6 and puts a
// control on both subpanels.
constexpr int kSearch = 2, kDisplay = 4;
constexpr int kFlags = SLIDER_HORIZONTAL | SLIDER_LINEAR;
// Each flag is set before its panel's controls are created, so a second call to the same add
// function returns at once instead of creating duplicates.
bool display_built = false, search_built = false;

// Slider callbacks take no arguments and radio button callbacks take (int, int*), hence the thin
// wrappers here, two of which make the same redisplay request.
void redisplay_view() { request_view_redisplay(); }
void show_flags_changed(int, int*) { dna_show_flags_changed(); }
void font_changed(int, int*) { request_view_redisplay(); }
void exclude_changed(int, int*) { dna_set_acn_exclude(); }
// For radio buttons whose bound variable is read later, so a click needs no follow-up.
void no_change(int, int*) {}
void browse_step_button(int delta) { dna_browse_step(delta); }

// Binds a double: the integer pointer stays null. int_slider does the reverse, and both fix the
// page, the flags and the size of 10.
void slider(double* value, const char* label, void (*cb)(), int sub, double x, double y, double length, double lo,
            double hi) {
    create_slider_in_subpanel(kFlags, value, nullptr, label, cb, kPage, sub, x, y, 10, length, lo, hi);
}
void int_slider(int* value, const char* label, void (*cb)(), int sub, double x, double y, double length, double lo,
                double hi) {
    create_slider_in_subpanel(kFlags, nullptr, value, label, cb, kPage, sub, x, y, 10, length, lo, hi);
}
// Ties the button to dna_search_panel_action, which receives code when it is pressed; a new button
// therefore needs a matching case there.
void button(int code, const char* label, int sub, double x, double y, double width) {
    create_button_in_subpanel(nullptr, dna_search_panel_action, code, label, label, button_colour, button_colour, kPage,
                              sub, x, y, width, 10);
}

// Loads a found solution of the wanted type and checks what arrived. The configuration is zeroed
// first, so a value left by an earlier load cannot satisfy the check; with no solution it stays 0.
void fetch(int type) {
    const bool inverse = type == kLoopInverse;
    dna_loop_configuration = 0;
    if (!dna_loop_solution_found) {
        report_message("!No solution found.");
        return;
    }
    if (params.verbose) print_text(inverse ? "\n\nload \\inv\n" : "\n\nload \\dir\n");
    dna_fetch_configuration(type);
    // Just the low two bits hold the type, so higher bits do not disturb the comparison. A
    // mismatch is reported, but what was loaded stays.
    if ((dna_loop_configuration & 3) != type)
        report_message(inverse ? "!DNA loop type is not INVERSE as expected." : "!DNA loop type is not DIRECT as expected.");
}
}  // namespace

// Runs the action behind a button code. Codes 1 to 5 switch subpanels or read scripts, those above
// 100 act on the model or the search. The caption is refreshed afterwards in every case, even for
// an unknown code.
void dna_search_panel_action(int code) {
    // The Holliday look is undone before the action runs, so that fetching, remaking or building
    // starts without it. Codes up to 100 leave it in place.
    if (code > 100 && dna_loop.hj_look) dna_undo_holliday_look();
    switch (code) {
        case 1: set_current_panel(kPage, kDisplay); break;
        case 2: set_current_panel(kPage, kSearch); break;
        case 3: read_home_script("dna-spar.qxs"); break;
        case 4: read_home_script("dna-ipar.qxs"); break;
        case 5: read_home_script("dna-setandsearch.qxs"); break;
        case 102:
            execute_command_line("delete all");
            // The search command is queued with a delay of 0.1 rather than run here, after the
            // deletion above has been carried out.
            schedule_timed_command(0.1, "ldna try -1.0", 0, 0, 0, false);
            break;
        case 103:
        case 104:
            // The code itself tells dna_make_pre_post which button was pressed: 103 for "pre", 104
            // for "post".
            dna_make_pre_post(code);
            knot_changed();
            break;
        case 105: fetch(kLoopInverse); break;
        case 106: fetch(kLoopDirect); break;
        case 107: execute_command_line("tfunc reset"); break;
        case 108: {
            const double acn = dna_loop_acn(dna_params.acnsplit, nullptr);
            // An undefined measure prints nothing, so the button can appear to have no effect.
            if (!gauss_measure_undefined(acn)) print_format("ACN = %f\n", acn);
            break;
        }
        case 109: dna_remake_loops(); break;
        case 110: dna_make_holliday_junction(); break;
        default: break;
    }
    dna_show_caption();
}

// Turns the slider value into an opaque grey background. It is clamped to 0..1 and scaled to a
// byte: 0.5 gives 127.5, which rounds to 128 for all three channels.
void dna_set_background_grey() {
    double v = dna_background_grey;
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    dna_background_grey = v;
    long g = std::lround(255 * v);
    g = g < 0 ? 0 : (g > 255 ? 255 : g);
    params.background = pack_colour(static_cast<unsigned>(g), static_cast<unsigned>(g), static_cast<unsigned>(g), 255);
    params.bgvalue = v;
    // Without graphics the colour and bgvalue are still stored, but no redraw is requested.
    if (graphics_enabled) {
        params.dirty = 1;
        request_view_redisplay();
    }
}

// Clears the flags but removes no controls, so the old ones must already be gone or the next build
// adds a second set.
void reset_dna_panels() { display_built = search_built = false; }

void add_dna_display_panel() {
    if (display_built) return;
    display_built = true;
    // Runs once per build, since the guard above returns early on later calls.
    execute_command_line("backface f");
    DnaLoopParameters& p = dna_params;
    const int S = kDisplay;
    create_label_in_subpanel("DNA looping display", kPage, S, 4, 275, 150, 10);
    slider(&p.cone_height, " height", redisplay_view, S, 4, 251, 74, 0.2, 5.0);
    int_slider(&p.slices, " slices", redisplay_view, S, 4, 239, 74, 5, 102);
    int_slider(&p.stacks, " stacks", redisplay_view, S, 4, 227, 74, 1, 30);
    slider(&p.fan_height, " height", redisplay_view, S, 82, 251, 74, 0.2, 5.0);
    create_label_in_subpanel("Show:", kPage, S, 4, 211, 30, 10);
    create_label_in_subpanel("Label font:", kPage, S, 34, 211, 48, 10);
    // The count of trailing zeros turns the page mask into its index: 0x80000 gives 19.
    gui_utility_sphere(82, 133, 74, 90, __builtin_ctz(kPage));
    // Nine labels at 6 units each make the height of 54. From y 157 the list reaches 211, where
    // the "Show:" label sits; the four fonts, 187 plus 24, end at the same height.
    create_radio_button_in_subpanel(1, &sphere_display_flags,
                                    " arcs| points| vectors| cones| fans| zones| perps| chords| text", show_flags_changed,
                                    kPage, S, 4, 157, 30, 54);
    create_radio_button_in_subpanel(0, &p.label_font, " Helvetica| Helvetica (sm)| Times| Other", font_changed, kPage, S,
                                    34, 187, 48, 24);
    slider(&params.cyl_rad, " cyl-rad", redisplay_view, S, 4, 145, 150, 0.02, 2.0);
    slider(&p.label_offset, " offset", redisplay_view, S, 4, 133, 150, 0.2, 2.0);
    slider(&p.vscale, " vscale", redisplay_view, S, 4, 121, 150, 0.2, 2.0);
    // Starts the slider from the current background, read from bits 8 to 15 alone, which is enough
    // for a grey. A byte of 128 gives about 0.502.
    dna_background_grey = ((params.background >> 8) & 0xff) / 255.0;
    slider(&dna_background_grey, " bgvalue", dna_set_background_grey, S, 4, 109, 150, 0.0, 1.0);
    // This slider and the next carry both subpanel bits, so they also appear on the search
    // subpanel. They are created here alone, in the row at y 263 that both layouts leave free.
    create_slider_in_subpanel(kFlags, &p.cone, nullptr, " cone", redisplay_view, kPage, S | kSearch, 4, 263, 10, 74, 0,
                              180);
    create_slider_in_subpanel(kFlags, &p.fangle, nullptr, " fangle", redisplay_view, kPage, S | kSearch, 82, 263, 10,
                              74, 0, 180);
    button(2, "--> Search", S, 4, 4, 40);
}

void add_dna_search_panel() {
    if (search_built) return;
    search_built = true;
    DnaLoopParameters& p = dna_params;
    DnaSearchSettings& b = dna_search_settings;
    const int S = kSearch;
    create_label_in_subpanel("DNA looping search", kPage, S, 4, 275, 150, 10);
    slider(&p.length0, " length0", nullptr, S, 4, 251, 74, 5, 150);
    slider(&p.length1, " length1", nullptr, S, 82, 251, 74, 5, 150);
    slider(&p.close, " close", dna_set_close_angle, S, 4, 239, 74, 0, 90);
    int_slider(&p.nedges, " Nedges", nullptr, S, 82, 239, 74, 9, 30);
    button(108, "ACN", S, 4, 227, 36);
    create_radio_button_in_subpanel(1, &p.exclude, " exclude intradomainal xings", exclude_changed, kPage, S, 43, 227,
                                    110, 10);
    // One row per search range: a label, then a min and a max slider sharing the same limits and
    // callback. Only "intang" has a callback, which updates the interior limits when either end
    // moves.
    const struct {
        const char* label;
        double *min, *max;
        double lo, hi;
        void (*cb)();
        double y;
    } ranges[] = {{"inv", &p.acni_min, &p.acni_max, 0, 3, nullptr, 215},
                  {"dir", &p.acnd_min, &p.acnd_max, 0, 3, nullptr, 203},
                  {"intang", &p.intangle_min, &p.intangle_max, 0, 180, dna_update_interior_limits, 191},
                  {"arc", &p.arc_min, &p.arc_max, 70, 120, nullptr, 179}};
    // For "arc" this places the label at x 4 and the sliders at 17 and 88.5, all at y 179, each
    // running from 70 to 120.
    for (const auto& r : ranges) {
        create_label_in_subpanel(r.label, kPage, S, 4, r.y, 13, 10);
        slider(r.min, " min", r.cb, S, 17, r.y, 68, r.lo, r.hi);
        slider(r.max, " max", r.cb, S, 88.5, r.y, 68, r.lo, r.hi);
    }
    slider(&b.time_limit, " search", nullptr, S, 88.5, 167, 68, 0.5, 102.2);
    button(3, "set spar", S, 4, 155, 36);
    button(4, "set ipar", S, 43, 155, 36);
    button(5, "set from file and search", S, 4, 143, 75);
    button(102, "search", S, 82, 143, 36);
    button(107, "stop", S, 121, 143, 36);
    const struct {
        int code;
        const char* label;
        double x;
    } row[] = {{105, "inv", 4}, {106, "dir", 35.2}, {103, "pre", 66.4}, {110, "HJ", 97.6}, {104, "post", 128.8}};
    // The x values step by 31.2, so buttons 28 wide leave gaps of 3.2. The order on screen is not
    // the order of the codes.
    for (const auto& r : row) button(r.code, r.label, S, r.x, 131, 28);
    create_label_in_subpanel("Browse:", kPage, S, 4, 119, 40, 10);
    create_radio_button_in_subpanel(1, &params.verbose, " verbose output", no_change, kPage, S, 84, 119, 70, 10);
    int_slider(&b.browse_digits, " format", dna_browse_format, S, 4, 107, 74, 2, 5);
    int_slider(&b.browse_count, " num soln", nullptr, S, 82, 107, 74, 10, 1000);
    int_slider(&b.browse_number, " load", dna_browse_load, S, 4, 95, 74, 0, 100);
    // These three buttons bypass dna_search_panel_action: their number is the step handed to
    // dna_browse_step, 0 for load, -1 for prev and 1 for next.
    create_button_in_subpanel(nullptr, browse_step_button, 0, "load", "load", button_colour, button_colour, kPage, S, 82,
                              95, 24, 10);
    create_button_in_subpanel(nullptr, browse_step_button, -1, "prev", "prev", button_colour, button_colour, kPage, S,
                              108, 95, 24, 10);
    create_button_in_subpanel(nullptr, browse_step_button, 1, "next", "next", button_colour, button_colour, kPage, S, 134,
                              95, 24, 10);
    // Choosing a method or a join runs no_change, so nothing is rebuilt at that moment; the
    // "remake" button beside them calls dna_remake_loops.
    create_radio_button_in_subpanel(0, &p.method, "default|planar", no_change, kPage, S, 4, 77, 24, 20);
    create_label_in_subpanel("method", kPage, S, 29, 77, 30, 10);
    create_radio_button_in_subpanel(0, &p.join_type, "bezier|line", no_change, kPage, S, 66, 77, 24, 20);
    create_label_in_subpanel("join", kPage, S, 91.4, 77, 30, 10);
    button(109, "remake", S, 124.8, 80, 30);
    button(1, "--> Display", S, 4, 4, 40);
}
