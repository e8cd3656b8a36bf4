// The drawing group's commands: display functions, cleared buffers, buffering, frame pacing,
// progressive drawing, arrow heads, filled regions and the one-slot save of the drawing parameters.
// GL work waits for graphics; the settings that mean something headless are kept there too.
#include "render/scene/display_commands.h"

#include <GL/gl.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>

#include "core/clock.h"
#include "core/command.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "celtic/celtic_callbacks.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"
#include "render/colour/colour.h"
#include "render/scene/display_settings.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "render/scene/knot_geometry.h"

// ---- Buffers cleared per frame ----

static unsigned char clear_colour_flag = 1, clear_depth_flag = 1;
// Derived from the two flags above; a change to them takes effect on the frame once
// mask_from_flags() has run.
static unsigned int clear_mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;

unsigned int clear_buffer_mask() { return clear_mask; }

static void mask_from_flags() {
    clear_mask = (clear_colour_flag ? GL_COLOR_BUFFER_BIT : 0u) | (clear_depth_flag ? GL_DEPTH_BUFFER_BIT : 0u);
}

// The body of `clrfun`: count 0 prints the buffers cleared; a text beginning with a letter is a
// set of clear letters; otherwise number 0..3 picks a mask. Does nothing without graphics.
// Letters: c/f colour, d/z depth, t full clear after a view drag, n nothing, A clear at once. An
// unknown letter stops before the mask is recomputed, so the mask in force stays.
static void set_clear_buffers(int number, const char* text, int count) {
    // Clearing at once needs a GL context, so the whole command is skipped when running headless.
    if (!graphics_enabled) return;
    if (count < 1) {
        print_text("Clearing these buffers: ");
        if (clear_colour_flag) print_text("colour buffer  ");
        if (clear_depth_flag) print_text("depth buffer");
        print_text("\n");
        return;
    }
    // The cast matters: isalpha() is undefined for a negative char, which a byte above 127 may be.
    if (text && std::isalpha(static_cast<unsigned char>(text[0]))) {
        // Letters add up from nothing, so "c" alone turns depth clearing off, and leaving out "t"
        // turns off the full clear after a drag.
        clear_colour_flag = clear_depth_flag = 0;
        clear_on_view_drag = 0;
        for (const char* p = text; *p; p++) {
            switch (*p) {
                case 'c': case 'f': clear_colour_flag = 1; break;
                case 'd': case 'z': clear_depth_flag = 1; break;
                case 't': clear_on_view_drag = 1; break;
                // Order counts here: "cn" ends with no buffer cleared, while "nc" ends with the
                // colour buffer cleared.
                case 'n': clear_colour_flag = clear_depth_flag = 0; break;
                // Clears both buffers whatever the mask says, then leaves without reading further
                // letters or recomputing the mask.
                case 'A':
                    make_view_window_current();
                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                    request_view_redisplay();
                    return;
                default: report_message("!Unknown option."); return;
            }
        }
        mask_from_flags();
        return;
    }
    // A number outside 0..3 leaves both flags as they are, and the mask is simply recomputed from
    // them.
    switch (number) {
        case 0: clear_colour_flag = clear_depth_flag = 1; break;
        case 1: clear_colour_flag = 0; clear_depth_flag = 1; break;
        case 2: clear_colour_flag = 1; clear_depth_flag = 0; break;
        case 3: clear_colour_flag = clear_depth_flag = 0; break;
        default: break;
    }
    mask_from_flags();
}

// Passes count 1 so that the call sets rather than prints. A null text, or one not starting with a
// letter, falls through to number 0, which clears both buffers.
void set_clear_buffers(const char* letters) { set_clear_buffers(0, letters, 1); }

// The arrays are offset by one in this file's handlers: argv[0] is the command word, so the first
// argument is argv[1] as text but ints[0], doubles[0] and types[0] as a value.
static int clrfun_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    set_clear_buffers(ints[0], argv[1], argc);
    return 1;
}

// ---- Single and double buffering ----

static int sbuffer_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    set_double_buffering(0);
    return 1;
}

static int dbuffer_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    set_double_buffering(1);
    return 1;
}

// ---- Background report and non-proportional scaling ----

static int background_command(char[][kWordSize], int*, double*, unsigned char*, int argc) {
    // Reports only; with arguments the handler accepts the line and changes nothing.
    if (argc > 0) return 1;
    unsigned int c = params.background;
    // Red sits in the lowest byte. For 0x00804020 this gives r = 32, g = 64, b = 128, printed
    // first as 0.125490 0.250980 0.501961.
    int r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
    print_format("%f %f %f\n", r / 255.0, g / 255.0, b / 255.0);
    print_format("rgb:%.03f/%.03f/%0.3f\n", r / 255.0, g / 255.0, b / 255.0);
    print_format("rgbi:%d/%d/%d\n", r, g, b);
    return 1;
}

// Count < 1 prints the factors; otherwise sets them and marks the scene dirty.
static void set_nonprop_scaling(int count, double x, double y, double z) {
    if (count < 1) {
        print_format("Current non-proportional scaling: (%.3f, %.3f, %.3f).\n", nonprop_scale.x, nonprop_scale.y,
                     nonprop_scale.z);
        return;
    }
    nonprop_scale = {x, y, z};
    // The scaling factors are not among the values check_for_dirt() compares, so the flag has to
    // be raised by hand.
    params.dirty = 1;
}

static int nonprop_command(char[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    set_nonprop_scaling(argc, doubles[0], doubles[1], doubles[2]);
    return 1;
}

// ---- Synchronous redraws and frame pacing ----

double min_display_interval = -1;
// Negative means that no paced redraw has happened yet; the first one then neither waits nor has
// an interval to record.
static double last_display_time = -1;
static double frame_intervals[kFrameIntervalRing];
static int frame_interval_index = 0;
// Counts the `disp refresh` calls across the whole run; it is not restarted when the divisor
// changes.
static int refresh_counter = 0;

// Waits, sleeping rather than spinning, until the minimum interval since the last paced redraw has
// passed; then enters the interval into the ring of the last 30. The sleep goes in short naps so a
// stop ends the wait (at the slowest rate it lasts 1000 seconds).
static void pace_display() {
    if (min_display_interval > 0 && last_display_time >= 0) {
        double deadline = last_display_time + min_display_interval;
        for (double now = elapsed_seconds(); now < deadline && long_loop_may_go_on("disp"); now = elapsed_seconds())
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(deadline - now, 0.05)));
    }
    double now = elapsed_seconds();
    frame_intervals[frame_interval_index] = last_display_time >= 0 ? now - last_display_time : 0;
    frame_interval_index = (frame_interval_index + 1) % kFrameIntervalRing;
    last_display_time = now;
}

// A rate of 0 or less would make the minimum interval infinite (a wait for ever) or meaningless:
// refused, the pacing in force stays.
int set_display_rate_limit(double rate) {
    if (!(rate > 0) || !std::isfinite(rate)) {
        report_format("!bad rate (%g): the frame rate limit must be above 0", rate);
        return 0;
    }
    // Every later disp waits the interval first, even the one that would change the limit: one
    // frame in 1e300 seconds (from a knot file's line too) would leave each of them waiting.
    if (rate < 0.001) {
        report_format("!bad rate (%g): the frame rate limit must be at least 0.001 frames a second", rate);
        return 0;
    }
    min_display_interval = 1.0 / rate;
    return 1;
}

// Prints the ring in storage order, six rates to a line, so the newest entry may stand anywhere.
// Slots still holding 0 divide to infinity and print as such.
static void print_frame_rates() {
    for (int i = 0; i < kFrameIntervalRing; i++) {
        print_format("%.3f ", 1.0 / frame_intervals[i]);
        if (i % 6 == 5) print_text("\n");
    }
}

static void call_display_function() {
    if (display_function) display_function();
}

// The frame-rate limit paces every later disp of the user's (up to a thousand seconds each): the
// closed world draws, never sets it.
static const char* disp_closed_form(char argv[][kWordSize], int argc) {
    return argc >= 2 && match_abbrev(argv[1], "limit") ? "limit" : nullptr;
}

static int disp_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    if (!graphics_enabled) return 1;
    // Pacing comes before the words are looked at, so `disp query` and `disp limit` also wait and
    // enter an interval into the ring.
    pace_display();
    // Saved because the single-word form below sets Drawing to 1 for one redraw; the old value
    // returns at the end, and no branch may leave before that.
    int drawing = params.Drawing;
    const char* w = argv[1];
    if (argc == 0) {
        call_display_function();
    } else if (argc == 1) {
        if (match_abbrev(w, "query")) {
            print_frame_rates();
        } else if (match_abbrev(w, "celtic")) {
            celtic_display_function();
        } else if (match_abbrev(w, "aug6")) {
            print_text("august 6\n");
            params.locdirty = 1;
            params.dirty = 1;
            request_view_redisplay();
        } else {
            // Reached by a single word that is none of the keywords: the redraw is made at once
            // with Drawing forced on.
            params.Drawing = 1;
            make_view_window_current();
            call_display_function();
        }
    } else {
        if (match_abbrev(w, "limit")) {
            set_display_rate_limit(doubles[1]);
        } else if (match_abbrev(w, "refresh") && ints[1] >= 1) {
            // The counter is tested before it is raised: with 3, the first, fourth and seventh
            // calls ask for a redraw and those between do nothing. The check for at least 1 above
            // keeps the remainder from dividing by zero.
            if (refresh_counter++ % ints[1] == 0) request_view_redisplay();
        }
    }
    params.Drawing = drawing;
    return 1;
}

// ---- Display functions ----

// `dfunc`: normal/reset, glowing [n], symmetry [n [m]], flatten, new, affine n; count is the
// number of words (the keyword included). Returns 0 after a refusal.
static int dfunc_command_body(const char* word, int n, int m, int count) {
    make_view_window_current();
    const char* w = word ? word : "";
    if (match_abbrev(w, "normal") || match_abbrev(w, "reset")) {
        // The mode has to be set before the callback is installed, because
        // reset_default_display_func() goes by the current mode. The same order holds in the
        // branches below.
        display_mode = 0;
        reset_default_display_func();
    } else if (match_abbrev(w, "glowing")) {
        display_mode = 1;
        reset_default_display_func();
        // Clamped to 2..222, so 1 becomes 2 and 500 becomes 222; without a number the earlier pass
        // count stays.
        if (count >= 2) glow_passes = n < 2 ? 2 : n > 222 ? 222 : n;
        // The stored background and GL's clear colour are set to zero together, so that the two
        // agree. The command lines that follow run as if typed, and `dfunc normal` does not undo
        // them here.
        params.background = 0;
        set_clear_colour(0);
        execute_command_line("glop back t");
        execute_command_line("blend one one");
        execute_command_line("zbuff f");
    } else if (match_abbrev(w, "symmetry")) {
        if (count >= 2) {
            // Checked before anything is assigned, so a refused order such as 0 or 109 leaves the
            // display mode, the order and the mirror setting in force.
            if (n < 1 || n > 108) {
                report_formatted_int("!bad value (%d) for parameter", n);
                return 0;
            }
            symmetry_order = n;
            if (count >= 3) symmetry_mirror = m;
        }
        display_mode = 2;
        reset_default_display_func();
    } else if (match_abbrev(w, "flatten")) {
        display_mode = 4;
        reset_default_display_func();
    } else if (match_abbrev(w, "new")) {
        display_mode = 3;
        reset_default_display_func();
    } else if (match_abbrev(w, "affine")) {
        // Changes the correction alone; the display mode and the installed callback stay as they
        // are.
        setAffineCorrection(n);
    } else {
        report_formatted_string("!unknown option `%s'", w);
        return 0;
    }
    request_view_redisplay();
    return 1;
}

static int dfunc_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    // `dfunc symmetry 6 1` arrives with argc 3, ints[1] = 6 and ints[2] = 1, which fits the body's
    // count that includes the keyword. A refusal has already been reported, so its result is
    // dropped.
    dfunc_command_body(argv[1], ints[1], ints[2], argc);
    return 1;
}

// ---- Progressive drawing ----

static double head_rate = 0, head_interval = 10.8, head_start = 0;
// A command line run once, when the progressive drawing has passed the end of the longest
// component.
static std::string head_completion;

// head_count = rate x elapsed / interval, to the nearest integer (halves away from zero).
static void head_draw_step() {
    double now = elapsed_seconds();
    // The rate is beads per head_interval, not per second: 100 beads with an interval of 10.8 s
    // give a count of 50 after 5.4 s.
    head_count = round_to_int(head_rate * (now - head_start) / head_interval);
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        // One component not yet passed keeps the drawing going. The count must exceed the length:
        // 100 beads are finished at 101, not at 100. With no components the loop falls through and
        // the drawing ends at once.
        if (r.last_bead - r.first_bead + 1 >= head_count) return;
    }
    head_enabled = 0;
    if (!head_completion.empty()) {
        // Copied and cleared before it runs, because the line may itself be a `head tset` that
        // stores a new completion; clearing afterwards would erase that one.
        std::string line = head_completion;
        head_completion.clear();
        execute_command_line(line.c_str());
    }
}

static int head_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (!graphics_enabled) return 1;
    // Any form of the command switches the limit on first, a bare `head` included, which reuses
    // the count in force. The `init` and `off` words switch it off again, as `tdraw` may on its
    // last step.
    head_enabled = 1;
    const char* w = argv[1];
    if (match_abbrev(w, "init") || match_abbrev(w, "off")) {
        head_enabled = 0;
    } else if (match_abbrev(w, "tset")) {
        head_rate = doubles[1];
        // A rate of 0 stands for the length of the first component, so that one takes about one
        // interval to draw.
        if (head_rate == 0 && knot.component_count > 0)
            head_rate = knot.component_table[0].last_bead - knot.component_table[0].first_bead + 1;
        // An interval of 0 is ignored, since head_draw_step() divides by it; the previous interval
        // then stays.
        if (argc >= 3 && doubles[2] != 0) head_interval = doubles[2];
        head_start = elapsed_seconds();
        if (params.verbose > 1) print_format("drawing %.2f beads every %.2f seconds\n", head_rate, head_interval);
        // The completion is the fourth argument, after the rate and the interval. With fewer
        // arguments a line stored earlier stays in force.
        if (argc >= 4) head_completion = argv[4];
    } else if (match_abbrev(w, "tdraw")) {
        head_draw_step();
    } else if (argc >= 1 && (types[0] == ARG_INT || types[0] == ARG_REAL)) {
        head_count = ints[0];
        if (params.verbose > 1) print_formatted_int("drawing only first %d beads of each component\n", head_count);
    }
    params.dirty = 1;
    // The dirty flag is raised in any case, but a redraw is asked for only while the view window
    // exists.
    if (view_window_is_live()) request_view_redisplay();
    return 1;
}

// ---- Arrow heads ----

static int arrow_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    ArrowHeads& a = arrow_heads;
    if (argc == 0) {
        print_format("b0 = %f, b1 = %f, h0 = %f, h1 = %f, o0 = %f, o1 = %f\nslices = %d, stacks = %d, N = %d ", a.b0,
                     a.b1, a.h0, a.h1, a.o0, a.o1, a.slices, a.stacks, a.N);
        print_text(a.cap ? "cap = true\n" : "cap = false\n");
        return 1;
    }
    const char* w = argv[1];
    // Stays true for settings that alter the head's shape; N and unknown words clear it, so the
    // existing shape is kept for them.
    bool rebuild = true;
    if (match_abbrev(w, "base")) {
        a.b0 = doubles[1];
        a.b1 = doubles[2];
    } else if (match_abbrev(w, "height")) {
        a.h0 = doubles[1];
        a.h1 = doubles[2];
    } else if (match_abbrev(w, "offset")) {
        a.o0 = doubles[1];
        a.o1 = doubles[2];
    } else if (match_abbrev(w, "slices")) {
        // Held to 2..50: 1 becomes 2, and 80 becomes 50.
        a.slices = ints[1] < 2 ? 2 : ints[1] > 50 ? 50 : ints[1];
    } else if (match_abbrev(w, "stacks")) {
        a.stacks = ints[1] > 20 ? 20 : ints[1];
    } else if (match_abbrev(w, "N")) {
        a.N = ints[1] < 1 ? 1 : ints[1];
        rebuild = false;
    } else if (match_abbrev(w, "cap")) {
        a.cap = ints[1];
    } else if (match_abbrev(w, "reset") || match_abbrev(w, "init")) {
        init_arrow_heads();
    } else {
        rebuild = false;
    }
    // Two separate flags: `rebuild` asks for a new head shape, `dirty` for a new drawing of the
    // scene.
    if (rebuild) a.rebuild = 1;
    params.dirty = 1;
    return 1;
}

// ---- Filled regions ----

static const char* const kWindingRuleNames[5] = {"odd", "non zero", "positive", "negative", "abs >= 2"};

static int set_tess_rule(int n) {
    // The range has to be checked first, because n indexes the five names below.
    if (n < 0 || n > 4) {
        report_message("bad value (should be from 0 to 4)");
        return 0;
    }
    // Raised even when the rule is the one already in force, whereas reset_tessellation() raises
    // it only on a real change.
    tess_rule_changed = 1;
    tess_winding_rule = n;
    print_formatted_string("tessellation mode set to `%s'\n", kWindingRuleNames[n]);
    params.dirty = 1;
    return 1;
}

int set_tessellation_rule(int rule) { return set_tess_rule(rule); }

static void reset_tessellation() {
    tess_offset = {0.0, 0.0, -22.0};
    if (tess_winding_rule != 0) tess_rule_changed = 1;
    tess_winding_rule = 0;
    tess_colour[0] = tess_colour[1] = tess_colour[2] = 0.0;
    tess_use_component_colour = 0;
    params.dirty = 1;
}

static int tess_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    const char* w = argv[1];
    // A lone integer is short for `rule`: `tess 2` does the same as `tess rule 2`.
    if (argc == 1 && types[0] == ARG_INT) {
        set_tess_rule(ints[0]);
    } else if (std::strcmp(w, "offset") == 0) {
        // The word alone prints the offset. One number sets z and puts x and y to 0, so `tess
        // offset -5` gives (0, 0, -5); three numbers set all the coordinates. Two numbers change
        // nothing.
        if (argc == 1) print_format("tess offset is %f %f %f\n", tess_offset.x, tess_offset.y, tess_offset.z);
        else if (argc == 2) tess_offset = {0.0, 0.0, doubles[1]};
        else if (argc == 4) tess_offset = {doubles[1], doubles[2], doubles[3]};
        params.dirty = 1;
    } else if (std::strcmp(w, "rule") == 0) {
        set_tess_rule(ints[1]);
    } else if (std::strcmp(w, "reset") == 0) {
        reset_tessellation();
    } else if (std::strncmp(w, "colour", 6) == 0) {
        // Compares six characters, so longer words starting with "colour" are accepted too.
        if (std::strcmp(argv[2], "last") == 0) {
            tess_use_component_colour = 1;
        } else {
            double rgb[3];
            // Parsed into a local array first, so a text that is not a colour leaves both the old
            // colour and the component setting untouched.
            if (argc >= 2 && parse_colour_spec(argv[2], nullptr, nullptr, nullptr, nullptr, &rgb[0], &rgb[1], &rgb[2],
                                               nullptr, nullptr)) {
                tess_colour[0] = rgb[0];
                tess_colour[1] = rgb[1];
                tess_colour[2] = rgb[2];
                // Naming a colour ends the use of the component colour that `last` switched on.
                tess_use_component_colour = 0;
            }
        }
        params.dirty = 1;
    } else {
        report_formatted_string("unknown option `%s'", w);
    }
    return 1;
}

// ---- The saved drawing parameters ----

namespace {
// Just `filled` has a meaningful start value; the rest may be read once a save has set it.
struct DrawingParameterSlot {
    bool filled = false;
    int mode, nsegments, ncurve, vcn, verbose, silent;
    unsigned int background;
    double par[6], vscale, sradius, cradius, bradius, vcA, saturation, hstart, hincr, value, trx, try_, broff;
    Matrix4 view;
    std::string method;
};
DrawingParameterSlot slot;
}  // namespace

// `trz` stays out of the slot: a restore keeps the zoom. Restoring an empty slot would put a zero
// view matrix and zero radii in force (the knot vanishes, unprojection meets a singular matrix):
// refused.
int stash_drawing_parameters(int which) {
    // Zero saves and any other value restores. There is a single slot, so a second save overwrites
    // the first, while a restore leaves it filled and can be repeated. A new field must be added
    // to both halves.
    Parameters& p = params;
    if (which == 0) {
        slot.mode = knot_drawing_mode;
        slot.nsegments = p.nsegments;
        slot.ncurve = p.ncurve;
        slot.vcn = p.vcn;
        slot.background = p.background;
        slot.verbose = p.verbose;
        slot.silent = p.silent;
        // The six parameters are separate members, so they are gathered in order into an array of
        // the same size as slot.par; the restore must hand them back in that order.
        const double pars[6] = {p.par0, p.par1, p.par2, p.par3, p.par4, p.par5};
        std::memcpy(slot.par, pars, sizeof pars);
        slot.vscale = p.vscale;
        slot.sradius = p.sradius;
        slot.cradius = p.cradius;
        slot.bradius = p.bradius;
        slot.vcA = p.vcA;
        slot.saturation = p.saturation;
        slot.hstart = p.hstart;
        slot.hincr = p.hincr;
        slot.value = p.value;
        slot.trx = p.trx;
        slot.try_ = p.try_;
        slot.broff = p.broff;
        slot.view = view_matrix;
        // The method may be null, which std::string cannot take, so it is stored as empty text;
        // the restore then leaves the method in force alone.
        if (graphics_enabled) slot.method = current_draw_method() ? current_draw_method() : "";
        slot.filled = true;
        return 1;
    }
    if (!slot.filled) {
        report_message("!no drawing parameters saved (parsave first)");
        return 0;
    }
    knot_drawing_mode = slot.mode;
    p.nsegments = slot.nsegments;
    p.ncurve = slot.ncurve;
    p.vcn = slot.vcn;
    p.background = slot.background;
    p.verbose = slot.verbose;
    p.silent = slot.silent;
    p.par0 = slot.par[0];
    p.par1 = slot.par[1];
    p.par2 = slot.par[2];
    p.par3 = slot.par[3];
    p.par4 = slot.par[4];
    p.par5 = slot.par[5];
    p.vscale = slot.vscale;
    p.sradius = slot.sradius;
    p.cradius = slot.cradius;
    p.bradius = slot.bradius;
    p.vcA = slot.vcA;
    p.saturation = slot.saturation;
    p.hstart = slot.hstart;
    p.hincr = slot.hincr;
    p.value = slot.value;
    p.trx = slot.trx;
    p.try_ = slot.try_;
    p.broff = slot.broff;
    // Goes through the setter rather than assigning view_matrix, unlike the save, which just
    // copies it.
    set_view_matrix(&slot.view);
    if (graphics_enabled && !slot.method.empty()) set_draw_method(slot.method.c_str());
    p.dirty = 1;
    return 1;
}

static int parsave_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    stash_drawing_parameters(0);
    return 1;
}

static int parrestore_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    stash_drawing_parameters(1);
    return 1;
}

// ---- Reset and registration ----

// The reset puts the normal display function and the filled-region defaults back.
static uint64_t reset_display_defaults(uint64_t value) {
    // Passes the keyword alone as count 1. The value handed to the hook is returned unchanged.
    dfunc_command_body("reset", 0, 0, 1);
    reset_tessellation();
    return value;
}

void install_display_reset() { register_reset_hook(reset_display_defaults, "display defaults"); }

// In the group's order; colour and mcyl, which sit between them, register with the colours.
void register_display_commands() {
    register_command("arrow", arrow_command, kOpenInClosedWorld);
    register_command("sbuffer,sbuff", sbuffer_command, kOpenInClosedWorld);
    register_command("dbuffer,dbuff", dbuffer_command, kOpenInClosedWorld);
    register_command("disp,display", disp_command, open_except(nullptr, disp_closed_form));
    register_command("dfunc", dfunc_command);
    register_command("clrfun,clrf", clrfun_command);
    register_command("parsave,pars", parsave_command);
    register_command("parrestore,parr,parres", parrestore_command);
    register_command("head", head_command, open_except("tset"));
    register_command("nonprop", nonprop_command, kOpenInClosedWorld);
    register_command("tess", tess_command, kOpenInClosedWorld);
    register_command("background", background_command, kOpenInClosedWorld);
}
